// Key "5": the unit's frequency memories, from memory 0000 on, appended to the output file.
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/console/console.hpp"
#include "platform/console/progress.hpp"
#include "platform/console/screen.hpp"
#include "platform/files/dos_files.hpp"
#include "records/memory_line.hpp"
#include "serial/command_codes.hpp"
#include "serial/identification.hpp"
#include "serial/memory_request.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "shell/memory_progress.hpp"
#include "shell/output_file.hpp"
#include "shell/shell.hpp"
#include "tools/MARDOCK/actions.hpp"

namespace mardock {

namespace {

using halvern::MemoryNumber;
using halvern::Outcome;
using halvern::Verdict;

constexpr auto identification_reply = halvern::identification_reply<3>("MDK");

constexpr halvern::MemorySubs memory_subs = halvern::mardock_memory;
constexpr auto frequency_reply = halvern::memory_frequency_reply(memory_subs.frequency);
constexpr auto count_reply = halvern::memory_count_reply(memory_subs.count);

using halvern::Done;
using halvern::Ending;

bool identified() {
    return halvern::identify(identification_reply) == Outcome::good;
}

// One memory request under the retry rule; the whole NG frame is a refusal.
Outcome request(std::uint8_t sub, const MemoryNumber& m,
                std::span<const halvern::Position> layout) {
    return halvern::request_memory(sub, m, layout, Verdict::refused);
}

Done download_memories(std::FILE* datafile) {
    MemoryNumber m;
    records::Text output_string{};
    std::uint64_t frequency_hz = 0;
    std::uint32_t written = 0;
    do {
        halvern::memory_progress(m, written);
        Outcome outcome = request(memory_subs.frequency, m, frequency_reply);
        if (outcome == Outcome::good) {
            frequency_hz = halvern::frequency_hz(halvern::frequency_in_reply());
            outcome = request(memory_subs.count, m, count_reply);
        }
        if (outcome == Outcome::refused) {
            if (m.is_zero()) continue;  // memory 0000 is skipped
            return {Ending::quiet, written};
        }
        if (outcome != Outcome::good) return {Ending::unanswered, written};
        records::put_memory_line(output_string, frequency_hz,
                                 halvern::count_of(halvern::count_in_reply()));
        if (halvern::empty_memory_in_reply()) return {Ending::complete, written};
        if (!pc::write_line(datafile, output_string.data())) return {Ending::unwritten, written};
        ++written;
    } while (m.advance());
    return {Ending::quiet, written};  // after memory 9999
}

}  // namespace

Done download() {
    if (!identified()) return {Ending::unanswered};
    return halvern::into_output_file(download_memories);
}

std::int16_t download_data() {
    if (halvern::confirm_download() == 0) return 0;
    pc::textbackground(pc::RED);
    halvern::write_prompt("Downloading Frequency Data...");
    halvern::show_ending(download().ending);
    return 0;
}

}  // namespace mardock
