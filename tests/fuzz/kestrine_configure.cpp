// KESTRINE's receiver configuration against arbitrary replies and echoes: an address from the
// input, then the mode dialog (a mode key) or the frequency dialog (an entry), a key for the
// closing dialog and the exit. The four requests must carry the address, mode and frequency,
// each under KESTRINE's three attempts; a failure shows COMMUNICATION ERROR and puts the old
// setting back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.hpp"
#include "tests/fuzz/replay.hpp"
#include "tests/fuzz/reply_run.hpp"
#include "tools/KESTRINE/profile.hpp"

namespace {

using namespace fuzz;
using Digits = std::array<std::uint8_t, 8>;  // 1 GHz down to 100 Hz

// The layout of a proper answer to a request, used both by the simulated receiver and by the
// reference, so the two agree on what counts as good. Bytes 4 and 5 tell the identity request from
// the rest, hence the size check first; a shorter request gets an empty layout. Byte 2, the
// address asked, is carried into the reply.
Layout good_reply(std::span<const std::uint8_t> request) {
    if (request.size() < 6) return {};
    if (request[4] == 0x7F && request[5] == 0x09) {
        return binary_reply(request[2], {fixed(0x7F), fixed(0x09), fixed('K'), fixed('S'),
                                         fixed('T'), packed(), packed()});
    }
    return binary_reply(request[2], {fixed(0xFB)});
}

// The four requests in order; true when every one was acknowledged.
bool reference(Replay& replay, std::uint8_t board, std::uint8_t mode, const Digits& f) {
    const auto pair = [](std::uint8_t high, std::uint8_t low) {
        return static_cast<std::uint8_t>(high << 4 | low);
    };
    // The frequency goes out as packed digit pairs, lowest pair first, after a zero byte. The
    // start frequency 0162.5500 MHz becomes 00 55 62 01.
    const std::vector<std::uint8_t> requests[] = {
        request_frame(board, {0x7F, 0x09}),
        request_frame(board, {0x7F, 0x02}),
        request_frame(board, {0x06, mode}),
        request_frame(board, {0x05, 0x00, pair(f[6], f[7]), pair(f[4], f[5]), pair(f[2], f[3]),
                              pair(f[0], f[1])}),
    };
    for (const auto& request : requests) {
        const Layout layout = good_reply(request);
        const auto got = replay.exchange(request, [&layout](const auto& r) {
            return matches(r, layout) ? Verdict::good : Verdict::bad;
        });
        // The first request that fails ends the sequence, so the reference expects none of the
        // later ones to be sent.
        if (got.got != Got::good) return false;
    }
    return true;
}

// Keys typed in the frequency dialog and the digits that must result from them.
struct Entry {
    std::string_view keys;
    std::optional<Digits> digits;  // none: the frequency stays
};

constexpr Digits start_frequency{0, 1, 6, 2, 5, 5, 0, 0};
// Some entries need a second try within the dialog: 24.995 is not taken and 760 after it is, and
// after 1.2.3 a bare Enter keeps the old frequency.
const Entry entries[] = {
    {"145.5\r", Digits{0, 1, 4, 5, 5, 0, 0, 0}},
    {"\r", std::nullopt},
    {"1.2.3\r\r", std::nullopt},
    {"1299.995\r", Digits{1, 2, 9, 9, 9, 9, 5, 0}},
    {"0162.5125\r", Digits{0, 1, 6, 2, 5, 1, 2, 5}},
    {"24.995\r760\r", Digits{0, 7, 6, 0, 0, 0, 0, 0}},
    {"25\r", Digits{0, 0, 2, 5, 0, 0, 0, 0}},
    {"519.995\r", Digits{0, 5, 1, 9, 9, 9, 5, 0}},
};

struct ModeKey {
    std::string_view keys;
    std::uint8_t mode;
};
// Keys that choose nothing are passed over until one does, and Enter alone keeps mode 5, the one
// set at the start. In "x\0333" the octal escape ends after three digits, so it is x, Escape and
// then 3.
const ModeKey mode_keys[] = {{"1", 2}, {"2", 5}, {"3", 6}, {"\r", 5}, {"x\0333", 6}, {"04\r", 5}};

constexpr std::string_view address_keys = "0123456789ABCDEFabcdef";

Digits frequency_now() {
    using namespace halvern;
    return {freq_1g, freq_100m, freq_10m, freq_1m, freq_100k, freq_10k, freq_1k, freq_100};
}

}  // namespace

// The first byte picks the dialog by its low bit and the address key by the other seven; the
// second picks the entry or mode key. What remains is the material for the receiver's replies and
// echoes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool frequency_dialog = (data[0] & 1) != 0;
    const char key = address_keys[(data[0] >> 1) % address_keys.size()];
    // Masking with 0x5F turns a small letter into its capital, so both cases give the same
    // address: b becomes B, 11, and so 0x8B, while 7 gives 0x87.
    const auto board =
        static_cast<std::uint8_t>(0x80 + (key <= '9' ? key - '0' : (key & 0x5F) - 'A' + 10));
    const Entry& entry = entries[data[1] % std::size(entries)];
    const ModeKey& mode_key = mode_keys[data[1] % std::size(mode_keys)];

    ReplyRun run(data + 2, size - 2,
                 {.terminator = 0xFD,
                  .poll_limit = 30'000,
                  .echo = true,
                  .slow_replies = 10,
                  .good_reply = good_reply});
    std::string keys = std::string(" 3") + key;
    keys += frequency_dialog ? "5" + std::string(entry.keys) : "4" + std::string(mode_key.keys);
    run.run(kestrine::profile, keys + " 6y");
    run.ended_cleanly();
    // The address comes from the keys alone, so it is checked before the early return below,
    // whatever the replies were.
    require(halvern::address == board, "address %02X, %02X chosen", halvern::address, board);
    if (!run.peer.exact()) return 0;

    // All four requests are sent from either dialog, so the setting that was not edited must go
    // out with its starting value.
    const std::uint8_t mode = frequency_dialog ? 5 : mode_key.mode;
    const Digits frequency = frequency_dialog && entry.digits ? *entry.digits : start_frequency;
    Replay replay(run.peer.attempts(), 3);
    const bool configured = reference(replay, board, mode, frequency);
    replay.finished();
    run.dialogs_are(configured ? Dialog::none : Dialog::communication_error);
    // After a failure in any of the four requests, both mode and frequency must be back at their
    // starting values, even if the receiver had already acknowledged the new mode.
    require(halvern::mode == (configured ? mode : 5), "mode %u after the dialog", halvern::mode);
    require(frequency_now() == (configured ? frequency : start_frequency),
            "the frequency after the dialog is not the one expected");
    return 0;
}
