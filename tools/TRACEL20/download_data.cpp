// Key "3": the recorder's memories, from 0000 up, one record each into the output file.
#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/console/console.hpp"
#include "platform/console/progress.hpp"
#include "platform/console/screen.hpp"
#include "platform/files/dos_files.hpp"
#include "records/memory_line.hpp"
#include "serial/command_codes.hpp"
#include "serial/memory_request.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "shell/memory_progress.hpp"
#include "shell/output_file.hpp"
#include "shell/shell.hpp"
#include "tools/TRACEL20/actions.hpp"
#include "tools/TRACEL20/recorder.hpp"

namespace tracel20 {
namespace {

using halvern::Done;
using halvern::Ending;
using halvern::MemoryNumber;
using halvern::Outcome;
using halvern::Position;
using halvern::Verdict;

// The reply layouts below and the requests in the loop take their sub codes from here, so a
// request and the reply expected for it change together.
constexpr halvern::MemorySubs memory_subs = halvern::tracelle_memory;
constexpr auto frequency_reply = halvern::memory_frequency_reply(memory_subs.frequency);
constexpr auto count_reply = halvern::memory_count_reply(memory_subs.count);

// A refusal of memory 0000 is only a failed attempt, of any later memory the end of the
// recorder's memories.
Outcome request_memory(std::uint8_t sub, std::span<const Position> layout,
                       const MemoryNumber& memory) {
    // Through carry_on(), a refused 0000 thus ends as unanswered once the attempts are spent, and
    // not as a complete download without records.
    return halvern::request_memory(sub, memory, layout,
                                   memory.is_zero() ? Verdict::bad : Verdict::refused);
}

// Whether the download goes on after a memory request; when not, how it ended.
bool carry_on(Outcome outcome, Ending& ending) {
    // `ending` is written only when the download stops; after a good outcome it keeps the caller's
    // value.
    switch (outcome) {
        case Outcome::good:
            return true;
        case Outcome::refused:
            ending = Ending::complete;
            return false;
        case Outcome::failed:
            ending = Ending::unanswered;
            return false;
        case Outcome::cancelled:
            ending = Ending::quiet;
            return false;
    }
    return false;
}

// The memory loop, up to the end of the download.
Done download_memories(std::FILE* datafile) {
    MemoryNumber memory;
    records::Text output_string{};
    Done done{Ending::quiet};  // after memory 9999
    do {
        // Every memory passed has written one record, so the count equals the memory number here:
        // 0 at memory 0000, 17 at memory 0017.
        halvern::memory_progress(memory, done.records);
        if (!carry_on(request_memory(memory_subs.frequency, frequency_reply, memory),
                      done.ending)) {
            return done;
        }
        // Converted to a number before the count is asked for, because frequency_in_reply() reads
        // the latest reply and the next request replaces it.
        const std::uint64_t frequency_hz = halvern::frequency_hz(halvern::frequency_in_reply());
        if (!carry_on(request_memory(memory_subs.count, count_reply, memory), done.ending)) {
            return done;
        }
        records::put_memory_line(output_string, frequency_hz,
                                 halvern::count_of(halvern::count_in_reply()));
        // An empty memory ends the download, and its line, already built, is dropped: if 0003 is
        // the first empty one, the file gets the three records 0000 to 0002. The test has to come
        // before the write.
        if (halvern::empty_memory_in_reply()) return {Ending::complete, done.records};
        if (!pc::write_line(datafile, output_string.data())) {
            return {Ending::unwritten, done.records};
        }
        // Counted only after the write succeeded, so a failed write returns the number of records
        // written before it.
        ++done.records;
    } while (memory.advance());
    return done;
}

}  // namespace

// The recorder has to identify itself before into_output_file() is called, so a silent recorder or
// ESC ends the run without reaching the output file. into_output_file() gets the memory loop as a
// callback, which receives the file to write to.
Done download() {
    const Outcome identity = identify();
    if (identity != Outcome::good) {
        return {identity == Outcome::cancelled ? Ending::quiet : Ending::unanswered};
    }
    return halvern::into_output_file(download_memories);
}

// Any answer but 1 goes back to the menu before a request is sent. The question and the ending's
// display stay out of download() because the command line calls that too.
std::int16_t download_data() {
    if (halvern::confirm_download() != 1) return 0;
    pc::textbackground(pc::RED);
    halvern::write_at(2, 13, pc::WHITE, "Downloading Frequency Data...");
    halvern::show_ending(download().ending);
    return 0;
}

}  // namespace tracel20
