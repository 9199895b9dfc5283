// RIVDL_20's main loop and dialogs under arbitrary keys (port and file-name dialogs, the
// download) against a well-behaved Rivelon. The settings stay valid throughout, and the files
// hold only whole lines, each one the instrument's memory or log entry.
#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "instruments/rivelon.hpp"
#include "tests/fuzz/keys_run.hpp"
#include "tools/RIVDL_20/profile.hpp"

namespace {

using namespace fuzz;

constexpr std::string_view day_names[] = {"SUN", "MON", "TUE", "WED", "THU",
                                          "FRI", "SAT", "SUN", "SUN", "SUN"};

// The line for one memory or log entry, from the instrument's own replies.
std::string line_of(const instruments::RivelonContent& content, std::string_view number,
                    std::initializer_list<std::string_view> codes) {
    std::string line;
    for (const std::string_view code : codes) {
        std::string reply =
            instruments::rivelon_reply(content, std::string(code) + std::string(number) + "?");
        std::string field = reply.substr(2, reply.size() - 3);
        if (code[1] == 'T') field.replace(9, 1, day_names[field[9] - '0']);
        line += (line.empty() ? "" : ",") + field;
    }
    return line;
}

std::set<std::string> lines_of(const instruments::RivelonContent& content) {
    std::set<std::string> lines;
    for (std::size_t b = 0; b < content.banks.size(); ++b) {
        for (std::size_t m = 0; m < content.banks[b].size(); ++m) {
            char number[8];
            std::snprintf(number, sizeof number, "%02zu%03zu", b, m);
            const std::string start = std::string(number, 2) + "," + (number + 2) + ",";
            lines.insert(start + line_of(content, number, {"MF", "MH", "MS", "ML", "MT", "MC"}));
        }
    }
    for (std::size_t n = 0; n < content.log.size(); ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%05zu", n);
        lines.insert(std::string(number) + "," +
                     line_of(content, number, {"LF", "LS", "LT", "LC"}));
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto content =
        instruments::RivelonContent::generated({2, 0, 1, 0, 0, 0, 0, 0, 0, 3}, 2, 7);
    static const std::set<std::string> known = lines_of(content);
    instruments::Rivelon sweeper(content);
    KeysRun run(data, size, sweeper, {.filename = true});
    run.run(rivdl_20::profile);
    for (const std::string& line : run.files_fit({memory_line, log_entry_line})) {
        require(known.count(line) == 1, "a line the instrument never gave: \"%s\"", line.c_str());
    }
    return 0;
}
