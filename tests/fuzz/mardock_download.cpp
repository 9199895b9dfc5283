// MARDOCK's frequency download against arbitrary replies, at a bus address from the input:
// key "3" and the address key, key "5", "y", then a key for the closing dialog and the exit.
// Every request, the dialog and every record must be what the replies lead to; FREQ.DAT holds
// whole 19-character records only.
#include <string>
#include <vector>

#include "tests/fuzz/replay.hpp"
#include "tests/fuzz/reply_run.hpp"
#include "tools/MARDOCK/profile.hpp"

namespace {

using namespace fuzz;

// Maps a request to the layout of its well-formed reply. The reply's sender is taken from the
// request's destination at position 2, so one table serves any bus address. The reference below
// takes its layouts from here too.
Layout good_reply(std::span<const std::uint8_t> request) {
    // The size test must come first: position 5, the command, is read only once six bytes are
    // known to be there.
    if (request.size() < 6 || request[4] != 0x7F) return {};
    switch (request[5]) {
        case 0x09:
            return binary_reply(request[2], {fixed(0x7F), fixed(0x09), fixed('M'), fixed('D'),
                                             fixed('K'), packed(), packed(), packed()});
        case 0x40:
            return binary_reply(request[2], {fixed(0x7F), fixed(0x40), packed(), packed(), packed(),
                                             packed(), packed()});
        case 0x41:
            return binary_reply(request[2],
                                {fixed(0x7F), fixed(0x41), packed(), packed(), packed()});
        default:
            return {};
    }
}

// The file flag is apart from the records because a download can leave a file with no records, as
// when memory 1 is refused straight after memory 0.
struct Expected {
    Dialog dialog = Dialog::none;
    bool file = false;
    std::vector<std::string> records;
};

// A memory reply: after the header, NG is a refusal, whatever the memory.
auto memory_check(std::uint8_t unit, const Layout& layout) {
    // The layout is held by reference, so it must outlive the check. The refusal test comes before
    // the full match, since 0xFA at position 4 can never fit a layout with 0x7F there.
    return [unit, &layout](const std::array<std::uint8_t, 32>& r) {
        if (!matches(r, reply_header(unit))) return Verdict::bad;
        if (r[4] == 0xFA) return Verdict::refused;
        return matches(r, layout) ? Verdict::good : Verdict::bad;
    };
}

Expected reference(Replay& replay, std::uint8_t unit) {
    Expected e;
    const auto identify = request_frame(unit, {0x7F, 0x09});
    const Layout identification = good_reply(identify);
    const auto id = replay.exchange(identify, [&](const auto& r) {
        return matches(r, identification) ? Verdict::good : Verdict::bad;
    });
    // Without a good identification no file is expected at all, hence the return before the flag
    // is set.
    if (id.got != Got::good) {
        e.dialog = Dialog::communication_error;
        return e;
    }
    e.file = true;
    for (int m = 0; m <= 9999; ++m) {
        // Memory 1234 goes out as 0x12, 0x34.
        const auto [high, low] = memory_bytes(m);
        const auto frequency_request = request_frame(unit, {0x7F, 0x40, high, low});
        const auto count_request = request_frame(unit, {0x7F, 0x41, high, low});
        const Layout frequency_layout = good_reply(frequency_request);
        const Layout count_layout = good_reply(count_request);
        const auto f = replay.exchange(frequency_request, memory_check(unit, frequency_layout));
        Exchanged c;
        if (f.got == Got::good)
            c = replay.exchange(count_request, memory_check(unit, count_layout));
        // The count is asked for only after a good frequency, so the first exchange that was not
        // good decides the outcome.
        const Got got = f.got == Got::good ? c.got : f.got;
        if (got == Got::refused && m == 0) continue;  // memory 0000 is skipped
        // From memory 1 on, a refusal ends the list with no dialog; the records so far stand.
        if (got == Got::refused) return e;
        if (got == Got::failed) {
            e.dialog = Dialog::communication_error;
            return e;
        }
        // Positions 0 to 5 are the header and the echoed command, so the count's three bytes start
        // at 6. A zero count ends the download, and its memory gives no record.
        if (c.response[6] == 0 && c.response[7] == 0 && c.response[8] == 0) {
            e.dialog = Dialog::download_complete;
            return e;
        }
        e.records.push_back("\"" + frequency_text(&f.response[6]) + "\"," +
                            count_text(&c.response[6]));
    }
    return e;
}

constexpr std::string_view address_keys = "0123456789ABCDEFabcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char key = address_keys[data[0] % address_keys.size()];
    // Masking with 0x5F folds small letters to capitals: 'a' (0x61) becomes 'A' (0x41), so both
    // give 0xBA.
    const auto unit =
        static_cast<std::uint8_t>(0xB0 + (key <= '9' ? key - '0' : (key & 0x5F) - 'A' + 10));
    ReplyRun run(
        data + 1, size - 1,
        {.terminator = 0xFD, .poll_limit = 500'000, .slow_replies = 1, .good_reply = good_reply});
    run.run(mardock::profile, std::string(" 3") + key + "5y 6y");
    run.ended_cleanly();
    require(halvern::address == unit, "address %02X, %02X chosen", halvern::address, unit);
    const auto file = output("FREQ.DAT");
    const auto lines = file ? run.lines_fit(*file, {frequency_record}) : std::vector<std::string>{};
    // The address and line layouts are checked for any replies; the comparison with the reference
    // is made only for an exact run.
    if (!run.peer.exact()) return 0;

    Replay replay(run.peer.attempts(), 10);
    const Expected e = reference(replay, unit);
    replay.finished();
    run.dialogs_are(e.dialog);
    require(file.has_value() == e.file, "FREQ.DAT %s", e.file ? "missing" : "created");
    same_lines(lines, e.records);
    return 0;
}
