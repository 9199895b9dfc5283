/*
 * Walks a view over the environment's value or the fallback, copying each non-empty piece into a
 * string of its own.
 */
#include "platform/line/path_list.hpp"

#include <cstdlib>

namespace pc {

std::vector<std::string> path_list(const char* variable, std::string_view otherwise) {
    const char* value = std::getenv(variable);
    std::string_view list = value != nullptr ? value : otherwise;
    std::vector<std::string> paths;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const auto entry = list.substr(0, colon);
        if (!entry.empty()) paths.emplace_back(entry);
        // Without a colon the whole rest goes, which ends the loop.
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    return paths;
}

}  // namespace pc
