// MARDOCK's main loop and dialogs under arbitrary keys (port, rate, address and file-name
// dialogs, the download) against a well-behaved Mardock at B0, 9600 bps. The settings stay
// valid throughout, and the files hold only whole records of the unit's memories.
#include <cstdio>
#include <set>
#include <string>

#include "instruments/mardock.hpp"
#include "tests/fuzz/keys_run.hpp"
#include "tools/MARDOCK/profile.hpp"

namespace {

using namespace fuzz;

instruments::MardockSettings unit_settings() {
    instruments::MardockSettings s;
    s.memories = {{146'520'000, 127}, {162'550'000, 3}, {9'999'999'999, 99'999}};
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const instruments::MardockSettings settings = unit_settings();
    instruments::Mardock unit(settings);
    KeysRun run(data, size, unit,
                {.rate = true, .first_address = 0xB0, .last_address = 0xBF, .filename = true});
    run.run(mardock::profile);

    std::set<std::string> known;
    for (const auto& m : settings.memories) {
        char record[32];
        std::snprintf(record, sizeof record, "\"%04llu.%06llu\",%05u",
                      static_cast<unsigned long long>(m.frequency_hz / 1'000'000),
                      static_cast<unsigned long long>(m.frequency_hz % 1'000'000), m.count);
        known.insert(record);
    }
    for (const std::string& line : run.files_fit({frequency_record})) {
        require(known.count(line) == 1, "a record the unit never gave: \"%s\"", line.c_str());
    }
    return 0;
}
