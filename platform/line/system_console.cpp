/*
 * Decides whether a path leads to a kernel console by comparing device numbers, so a link and its
 * target count as the same port. The path is resolved once, then the list files are read in order
 * until a line matches. A list that cannot be opened yields no lines and counts as naming nothing.
 */
#include "platform/line/system_console.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/line/path_list.hpp"

namespace pc {
namespace {

constexpr std::string_view default_lists = "/proc/consoles:/sys/class/tty/console/active";

std::optional<dev_t> device_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
    return info.st_rdev;
}

// "4:64": the device numbers of a /proc/consoles line.
std::optional<dev_t> numbers(const std::string& word) {
    unsigned major_number = 0;
    unsigned minor_number = 0;
    // Catches trailing text: "4:64" converts two fields and passes, "4:64x" converts three and is
    // refused.
    char end = 0;
    if (std::sscanf(word.c_str(), "%u:%u%c", &major_number, &minor_number, &end) != 2) {
        return std::nullopt;
    }
    return makedev(major_number, minor_number);
}

// Whether one line of a console list names `device`.
bool names(const std::string& line, dev_t device) {
    std::istringstream words(line);
    std::vector<std::string> all;
    for (std::string word; words >> word;) all.push_back(word);
    for (const auto& word : all) {
        // A number pair settles the line wherever it stands, so flag words before it are not
        // looked up under /dev.
        if (const auto number = numbers(word)) return *number == device;
    }
    for (const auto& word : all) {
        // A word without a character device gives nullopt, which never equals a device.
        if (device_of("/dev/" + word) == device) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> console_lists() {
    return path_list("HALVERN_CONSOLE_LISTS", default_lists);
}

bool is_system_console(const std::string& path) {
    const auto device = device_of(path);
    if (!device) return false;
    if (*device == makedev(5, 1)) return true;  // /dev/console itself
    for (const auto& file : console_lists()) {
        std::ifstream list(file);
        for (std::string line; std::getline(list, line);) {
            if (names(line, *device)) return true;
        }
    }
    return false;
}

}  // namespace pc
