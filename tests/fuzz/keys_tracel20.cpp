// TRACEL20's main loop and dialogs under arbitrary keys, the file-name dialog and the ESC
// cancel included, against a well-behaved Tracelle. The settings stay valid throughout, and
// the files hold only whole records and log lines of what the recorder holds and reports.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "instruments/tracelle.hpp"
#include "tests/fuzz/keys_run.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace {

using namespace fuzz;

std::string megahertz(std::uint64_t hz) {
    char text[16];
    std::snprintf(text, sizeof text, "%04llu.%06llu",
                  static_cast<unsigned long long>(hz / 1'000'000),
                  static_cast<unsigned long long>(hz % 1'000'000));
    return text;
}

instruments::TracelleSettings recorder_settings() {
    instruments::TracelleSettings s;
    s.memories = {{146'520'000, 127}, {162'550'000, 3}, {1'234'567'890, 99'999, 9}};
    s.log_sequence = {0, 146'520'000, 146'520'000, 162'550'000, 146'520'000, 451'000'000};
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const instruments::TracelleSettings settings = recorder_settings();
    instruments::Tracelle recorder(settings);
    KeysRun run(data, size, recorder,
                {.first_address = 0x9E, .last_address = 0x9E, .filename = true});
    run.run(tracel20::profile);

    std::set<std::string> known;
    for (const auto& m : settings.memories) {
        char count[8];
        std::snprintf(count, sizeof count, "%05u", m.count);
        known.insert("\"" + megahertz(m.frequency_hz) + "\"," + count);
    }
    for (const std::uint64_t hz : settings.log_sequence) known.insert(megahertz(hz) + " MHz     ");
    for (const std::string& line : run.files_fit({frequency_record, log_line})) {
        const std::string key = line.size() == 44 ? line.substr(0, 20) : line;
        require(known.count(key) == 1, "a line the recorder never gave: \"%s\"", line.c_str());
    }
    return 0;
}
