// TRACEL20's memory download against arbitrary replies: key "3", "y", then a key for the
// closing dialog and the exit. The dialog, the file and every request must be what the
// replies lead to, and FREQ.DAT holds whole 19-character records only.
#include <string>
#include <vector>

#include "tests/fuzz/replay.hpp"
#include "tests/fuzz/reply_run.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace {

using namespace fuzz;

// Runs the tool's download against fuzzed replies, then replays the recorded attempts through a
// small model of the protocol and compares the dialog, the file's existence and its records. The
// same good_reply is given to the run and used by the model to judge replies, so a change to a
// layout affects both. The format of the file's lines is checked on every run, the model only when
// the peer's record is exact.
constexpr std::uint8_t recorder = 0x9E;

// Bytes 4 and 5 of the request select the layout, and its byte 2 is passed on to the reply. A
// short or unknown request gets an empty layout.
Layout good_reply(std::span<const std::uint8_t> request) {
    if (request.size() < 6 || request[4] != 0x7F) return {};
    switch (request[5]) {
        case 0x09:
            return binary_reply(request[2], {fixed(0x7F), fixed(0x09), fixed('T'), fixed('R'),
                                             fixed('L'), packed(), packed()});
        case 0x22:
            return binary_reply(request[2], {fixed(0x7F), fixed(0x22), packed(), packed(), packed(),
                                             packed(), packed()});
        case 0x23:
            return binary_reply(request[2],
                                {fixed(0x7F), fixed(0x23), packed(), packed(), packed()});
        default:
            return {};
    }
}

struct Expected {
    Dialog dialog = Dialog::none;
    bool file = false;
    std::vector<std::string> records;
};

// A memory reply: header first; NG refuses a memory after 0000 and fails an attempt at 0000.
auto memory_check(int memory, const Layout& layout) {
    // The layout is captured by reference, so it must outlive the returned check; the model keeps
    // both layouts as locals during the exchanges.
    return [memory, &layout](const std::array<std::uint8_t, 32>& r) {
        if (!matches(r, reply_header(recorder))) return Verdict::bad;
        // Tested before the layout, whose fixed 7F at this position would turn a refusal into a
        // bad reply.
        if (r[4] == 0xFA) return memory == 0 ? Verdict::bad : Verdict::refused;
        return matches(r, layout) ? Verdict::good : Verdict::bad;
    };
}

Expected reference(Replay& replay) {
    Expected e;
    const Layout identification = good_reply(request_frame(recorder, {0x7F, 0x09}));
    const auto id = replay.exchange(request_frame(recorder, {0x7F, 0x09}), [&](const auto& r) {
        return matches(r, identification) ? Verdict::good : Verdict::bad;
    });
    // Cancelling during identification leaves neither dialog nor file; the file is expected only
    // after a good identification.
    if (id.got == Got::cancelled) return e;
    if (id.got != Got::good) {
        e.dialog = Dialog::communication_error;
        return e;
    }
    e.file = true;
    // A cancelled exchange matches neither case: no dialog, but the records gathered so far still
    // count.
    const auto ending = [&e](Got got) {
        if (got == Got::refused) e.dialog = Dialog::download_complete;
        if (got == Got::failed) e.dialog = Dialog::communication_error;
        return e;
    };
    for (int m = 0; m <= 9999; ++m) {
        const auto [high, low] = memory_bytes(m);
        const auto frequency_request = request_frame(recorder, {0x7F, 0x22, high, low});
        const auto count_request = request_frame(recorder, {0x7F, 0x23, high, low});
        const Layout frequency_layout = good_reply(frequency_request);
        const Layout count_layout = good_reply(count_request);
        const auto f = replay.exchange(frequency_request, memory_check(m, frequency_layout));
        if (f.got != Got::good) return ending(f.got);
        const auto c = replay.exchange(count_request, memory_check(m, count_layout));
        if (c.got != Got::good) return ending(c.got);
        // The count's three packed bytes follow the four header bytes, 7F and 23. A zero count
        // ends the download before the push below, so the frequency just read leaves no record.
        if (c.response[6] == 0 && c.response[7] == 0 && c.response[8] == 0) {
            e.dialog = Dialog::download_complete;
            return e;
        }
        e.records.push_back("\"" + frequency_text(&f.response[6]) + "\"," +
                            count_text(&c.response[6]));
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReplyRun run(data, size,
                 {.terminator = 0xFD,
                  .poll_limit = 30'000,
                  .esc_cancel = true,
                  .slow_replies = 10,
                  .good_reply = good_reply});
    run.run(tracel20::profile, " 3y 5y");
    run.ended_cleanly();
    const auto file = output("FREQ.DAT");
    const auto lines = file ? run.lines_fit(*file, {frequency_record}) : std::vector<std::string>{};
    // The model is driven by the recorded attempts, so everything below needs them exact.
    if (!run.peer.exact()) return 0;

    Replay replay(run.peer.attempts(), 10);
    const Expected e = reference(replay);
    replay.finished();
    run.dialogs_are(e.dialog);
    require(file.has_value() == e.file, "FREQ.DAT %s", e.file ? "missing" : "created");
    same_lines(lines, e.records);
    return 0;
}
