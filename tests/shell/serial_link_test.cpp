// transmit_command, initialize_port and the retry rule of each tool's variant, against a
// scripted instrument on an in-process line: exact bytes on the wire, exact status reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/com/com_ports.hpp"
#include "platform/console/keys.hpp"
#include "platform/console/script_frontend.hpp"
#include "platform/line/peer_backend.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/initialize_port.hpp"
#include "serial/retry.hpp"
#include "serial/variant.hpp"
#include "settings/settings.hpp"
#include "shell/shell.hpp"
#include "tools/KESTRINE/profile.hpp"
#include "tools/MARDOCK/profile.hpp"
#include "tools/RIVDL_20/profile.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace shell_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// No terminating zero is added, so the last byte of ascii("ID\r") is the CR itself, which SetUp
// takes as the end of the request.
Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// One row per tool variant. The expected status reads, time-outs and attempt counts are worked out
// from these values, so a wrong number here shows up as a failure in several tests.
struct VariantCase {
    std::string_view name;
    const halvern::Profile* profile;
    bool binary;
    // Counted per awaited byte, not per reply: a byte found on read number poll_limit is still in
    // time, while poll_limit empty reads in a row are a time-out.
    std::uint32_t poll_limit;
    bool esc_cancel;
    bool echo;
    int attempts;
    std::uint32_t bits_per_second;  // at the default rate
    Bytes request;                  // as it goes on the wire, terminator included
    Bytes reply;                    // a good reply, terminator included
};

// The order of the rows matters: the EscCancel and EchoCheck suites pick theirs by index, 0 for
// the row with esc_cancel and 3 for the row with echo. A new row belongs at the end, or those
// indexes must move with it.
const std::vector<VariantCase>& variants() {
    static const std::vector<VariantCase> table{
        {.name = "TRACEL20",
         .profile = &tracel20::profile,
         .binary = true,
         .poll_limit = 30'000,
         .esc_cancel = true,
         .echo = false,
         .attempts = 10,
         .bits_per_second = 9600,
         .request = {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD},
         .reply = {0xFE, 0xFE, 0xE0, 0x9E, 0x7F, 0x09, 'T', 'R', 'L', 0x12, 0x34, 0xFD}},
        {.name = "RIVDL_20",
         .profile = &rivdl_20::profile,
         .binary = false,
         .poll_limit = 500'000,
         .esc_cancel = false,
         .echo = false,
         .attempts = 10,
         .bits_per_second = 19200,
         .request = ascii("ID\r"),
         .reply = ascii("RIVELON 2.0\r")},
        {.name = "MARDOCK",
         .profile = &mardock::profile,
         .binary = true,
         .poll_limit = 500'000,
         .esc_cancel = false,
         .echo = false,
         .attempts = 10,
         .bits_per_second = 9600,
         .request = {0xFE, 0xFE, 0xB0, 0xE0, 0x7F, 0x09, 0xFD},
         .reply = {0xFE, 0xFE, 0xE0, 0xB0, 0x7F, 0x09, 'M', 'D', 'K', 0x01, 0x02, 0x03, 0xFD}},
        {.name = "KESTRINE",
         .profile = &kestrine::profile,
         .binary = true,
         .poll_limit = 30'000,
         .esc_cancel = false,
         .echo = true,
         .attempts = 3,
         .bits_per_second = 9600,
         .request = {0xFE, 0xFE, 0x80, 0xE0, 0x7F, 0x09, 0xFD},
         .reply = {0xFE, 0xFE, 0xE0, 0x80, 0x7F, 0x09, 'K', 'S', 'T', 0x01, 0x02, 0xFD}},
    };
    return table;
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as a dump of raw bytes.
void PrintTo(const VariantCase& variant, std::ostream* out) {
    *out << variant.name;
}

// GoogleTest accepts letters, digits and underscores in a parameter name and wants each name to be
// unique, so a new row's name must keep to that.
std::string variant_name(const testing::TestParamInfo<VariantCase>& info) {
    return std::string(info.param.name);
}

// The instrument: echoes where the bus does, answers each request with `reply`, byte i after
// delay_of(i) empty status reads.
class ScriptedPeer final : public pc::Peer {
  public:
    // The order inside is what the tests rely on: the echo is queued first, then the hook runs,
    // then the reply is queued. The echo of the last request byte therefore comes ahead of the
    // first reply byte, and a key pressed from on_byte is there before any reply.
    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override {
        heard.push_back(byte);
        // heard already includes this byte, so wrong_echo_from = 3 spoils the fourth echo (4 > 3).
        // The complement differs from the byte in all eight bits and can't be mistaken for a
        // correct echo.
        if (echo)
            line.send(heard.size() > wrong_echo_from ? static_cast<std::uint8_t>(~byte) : byte);
        if (on_byte) on_byte(heard.size());
        // A request that never carries its end byte gets no reply and isn't counted, which leaves
        // the caller to run into its time-out.
        if (byte != request_end) return;
        for (std::size_t i = 0; i < reply.size(); ++i) line.send(reply[i], delay_of(i));
        // Counted even when reply is empty, so this is the number of complete requests heard, not
        // of answers given.
        ++requests;
    }
    void line_changed(const pc::LineParams& params) override {
        events.push_back("line " + std::to_string(params.bits_per_second));
    }
    void modem_changed(bool dtr, bool rts) override {
        events.push_back(std::string("modem ") + (dtr ? "DTR" : "-") + (rts ? "RTS" : "-"));
    }

    Bytes reply;
    std::uint8_t request_end = 0xFD;
    std::function<std::uint32_t(std::size_t)> delay_of = [](std::size_t) { return 0u; };
    bool echo = false;
    // Measured against heard, which grows over the whole test, so a test with several rounds has
    // to add the bytes heard before the round. The default is never exceeded.
    std::size_t wrong_echo_from = SIZE_MAX;    // bytes heard before the echo goes wrong
    std::function<void(std::size_t)> on_byte;  // with the count of bytes heard so far
    Bytes heard;
    int requests = 0;
    // Line and modem changes share one list so that a test can check their order as well as their
    // values.
    std::vector<std::string> events;
};

class SerialLink : public testing::TestWithParam<VariantCase> {
  protected:
    // The line is attached before initialize_port so that the programming reaches it, and the rate
    // that call uses is the one left by set_defaults. Each test thus starts with a programmed UART
    // and a loaded request, whatever the globals held before.
    void SetUp() override {
        const VariantCase& v = GetParam();
        pc::reset_uarts();
        pc::attach_line(1, &line);
        halvern::use_profile(*v.profile);
        halvern::set_defaults();
        peer.reply = v.reply;
        // The last request byte doubles as the peer's trigger: 0xFD for the binary variants, CR
        // for the text one.
        peer.request_end = v.request.back();
        peer.echo = v.echo;
        halvern::initialize_port();
        load(v.request);
    }
    // The attached line is a member and dies with the fixture, so the UARTs are reset while it
    // still exists.
    void TearDown() override { pc::reset_uarts(); }

    // The request from position 0, then (binary) the end marker; the rest of the buffer holds
    // bytes of an earlier, longer request.
    void load(const Bytes& request) {
        halvern::command.fill('A');
        std::copy(request.begin(), request.end(), halvern::command.begin());
        // A request that fills all 32 positions leaves no room for the marker. A 7-byte request
        // gets it at index 7, with stale 'A' bytes from index 8 on.
        if (GetParam().binary && request.size() < 32) halvern::command[request.size()] = 0xFF;
    }
    Bytes response(std::size_t count = 32) const {
        return Bytes(halvern::response.begin(), halvern::response.begin() + count);
    }
    // Gives the whole expected buffer, so a comparison also proves that the positions behind the
    // reply are zero: a 13-byte reply is followed by 19 zeros. Longer input would be cut to 32
    // without notice.
    static Bytes padded(Bytes bytes) {
        bytes.resize(32, 0);
        return bytes;
    }
    // Status reads of a request sent and echoed without waiting.
    std::uint64_t sending_reads(std::size_t bytes) const {
        return bytes * (GetParam().echo ? 2 : 1);
    }

    ScriptedPeer peer;
    // Built from peer, so peer has to stay declared above it.
    pc::PeerBackend line{peer};
    pc::ScriptFrontend keys;
};

TEST_P(SerialLink, SendsTheRequestUpToItsEndAndCollectsTheWholeReply) {
    const VariantCase& v = GetParam();
    EXPECT_EQ(halvern::transmit_command(), 0);
    EXPECT_EQ(line.from_pc(), v.request);    // 0xFF and the stale tail never sent, CR sent
    EXPECT_EQ(response(), padded(v.reply));  // an echo is not part of the reply
    // One read per reply byte comes on top of the sending: 7 + 12 = 19 for TRACEL20, 14 + 12 = 26
    // for KESTRINE. The sum leaves no room for a status read before the flush read.
    EXPECT_EQ(line.status_reads(), sending_reads(v.request.size()) + v.reply.size());
    EXPECT_EQ(line.pending(), 0u);
    EXPECT_EQ(halvern::command[v.request.size() + 1], 'A');  // the command stays as it was
}

TEST_P(SerialLink, ACommandWithoutItsEndGoesOutWhole32Bytes) {
    const VariantCase& v = GetParam();
    // 0x41 is neither an end marker nor a terminator of either kind, so nothing but the buffer's
    // length can stop the sending.
    halvern::command.fill(0x41);
    EXPECT_EQ(halvern::transmit_command(), 1);  // an instrument waits for the end
    EXPECT_EQ(line.from_pc(), Bytes(32, 0x41));
    // The peer stays silent, so the wait for the first reply byte uses up the full limit: 32 +
    // 30,000 reads for TRACEL20, 64 + 30,000 for KESTRINE.
    EXPECT_EQ(line.status_reads(), sending_reads(32) + v.poll_limit);
}

TEST_P(SerialLink, ReceivingStopsAtTheTerminatorOrAfter32Bytes) {
    const VariantCase& v = GetParam();
    const std::uint8_t terminator = v.binary ? 0xFD : 0x0D;
    const std::uint8_t other = v.binary ? 0x0D : 0xFD;  // the other kind's terminator
    struct Case {
        std::string_view what;
        Bytes reply;
        std::size_t stored;
    };
    Bytes long_reply(40, 0x30);
    // The other kind's terminator sits among the data to prove that it doesn't end the reply; 32
    // bytes are stored and 8 stay pending.
    long_reply[5] = other;
    Bytes exact(32, 0x31);
    // The boundary case: the terminator is the last byte that fits, so both stop conditions are
    // met at once and nothing stays pending.
    exact[31] = terminator;
    Bytes trailing = v.reply;
    // The second terminator would show up in the response if receiving ran on past the first one.
    // All three added bytes must stay pending.
    trailing.insert(trailing.end(), {0x31, terminator, 0x32});
    const std::vector<Case> cases{
        {"bytes behind the terminator stay unread", trailing, v.reply.size()},
        {"no terminator in 40 bytes", long_reply, 32},
        {"the terminator as byte 32", exact, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes left unread by the previous case would otherwise be taken for the start of this
        // reply.
        line.drop_pending();
        peer.reply = c.reply;
        EXPECT_EQ(halvern::transmit_command(), 0);
        EXPECT_EQ(response(), padded(Bytes(c.reply.begin(), c.reply.begin() + c.stored)));
        EXPECT_EQ(line.pending(), c.reply.size() - c.stored);
    }
}

TEST_P(SerialLink, EachByteMayTakeOneReadLessThanThePollLimit) {
    const VariantCase& v = GetParam();
    // With poll_limit - 1 empty reads, the byte arrives on read number poll_limit, the last one
    // allowed.
    peer.delay_of = [&](std::size_t) { return v.poll_limit - 1; };
    // Five bytes are enough to show that the count starts afresh for each byte, and they keep the
    // number of polls down. None of the first four is a terminator in any row.
    peer.reply.resize(4);
    peer.reply.push_back(v.binary ? 0xFD : 0x0D);
    EXPECT_EQ(halvern::transmit_command(), 0);
    EXPECT_EQ(response(), padded(peer.reply));
    // Five bytes at the full limit: for TRACEL20 that is 7 + 5 * 30,000 = 150,007 reads. A limit
    // on the reply as a whole would have given up long before.
    EXPECT_EQ(line.status_reads(),
              sending_reads(v.request.size()) + 5 * std::uint64_t{v.poll_limit});
}

TEST_P(SerialLink, AByteLaterThanThePollLimitIsATimeOut) {
    const VariantCase& v = GetParam();
    for (const std::size_t late : {std::size_t{0}, std::size_t{3}}) {
        SCOPED_TRACE(late);
        // After a time-out the late byte and those behind it are still queued and would spoil the
        // next round.
        line.drop_pending();
        peer.delay_of = [&, late](std::size_t i) { return i == late ? v.poll_limit : 0u; };
        const std::uint64_t reads_before = line.status_reads();
        // Filled with a value other than zero, so that the zeros found afterwards must come from
        // transmit_command itself.
        halvern::response.fill(0xAA);
        EXPECT_EQ(halvern::transmit_command(), 1);
        // what came before the silence is kept, every other position is zero
        EXPECT_EQ(response(), padded(Bytes(v.reply.begin(),
                                           v.reply.begin() + static_cast<std::ptrdiff_t>(late))));
        // Each byte before the gap costs one read, the gap the full limit: with late = 3 on
        // TRACEL20 that is 7 + 3 + 30,000 = 30,010.
        EXPECT_EQ(line.status_reads() - reads_before,
                  sending_reads(v.request.size()) + late + v.poll_limit);
    }
}

TEST_P(SerialLink, TheFlushReadDiscardsExactlyOneStaleByte) {
    const VariantCase& v = GetParam();
    // The flush read takes this byte before sending starts, so it reaches neither the response nor
    // the echo comparison.
    line.send(0x55);
    EXPECT_EQ(halvern::transmit_command(), 0);
    EXPECT_EQ(response(), padded(v.reply));

    line.send(0x55);
    // The flush takes 0x55 and leaves 0x66 at the head of the queue, where it meets whatever the
    // variant reads next: an echo or the first reply byte.
    line.send(0x66);
    const std::size_t heard = line.from_pc().size();
    if (v.echo) {
        // the second stale byte is taken for the echo of the first byte sent
        EXPECT_EQ(halvern::transmit_command(), 1);
        // 0x66 doesn't match the first byte sent, so sending ends after that single byte.
        EXPECT_EQ(line.from_pc().size(), heard + 1);
    } else {
        EXPECT_EQ(halvern::transmit_command(), 0);
        Bytes expected{0x66};
        // The whole reply moves up one position. The comparison covers reply.size() positions,
        // 0x66 and all of the reply but its terminator, which lies just behind them.
        expected.insert(expected.end(), v.reply.begin(), v.reply.end() - 1);
        EXPECT_EQ(response(v.reply.size()), expected);
    }
}

TEST_P(SerialLink, EscCancelsOnlyWhereTheVariantWatchesTheKeyboard) {
    const VariantCase& v = GetParam();
    // The key is waiting before the call, so a variant that watches the keyboard must give up
    // before its first byte goes out.
    keys.key(pc::key::esc);
    const std::int16_t result = halvern::transmit_command();
    if (v.esc_cancel) {
        EXPECT_EQ(result, 2);
        EXPECT_TRUE(line.from_pc().empty());
        EXPECT_EQ(keys.keys_left(), 0u);  // the ESC is consumed
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(keys.keys_left(), 1u);  // left for the shell's next key read
    }
}

// A suite of its own, so that its tests can be instantiated with just the row that has esc_cancel
// set.
class EscCancel : public SerialLink {};

TEST_P(EscCancel, EscDuringSendingOrReceivingEndsTheCallAtTheNextPoll) {
    const VariantCase& v = GetParam();
    // Three bytes is in the middle of sending; the full length is after the last byte sent and
    // before the first one received.
    for (const std::size_t pressed_after : {std::size_t{3}, v.request.size()}) {
        SCOPED_TRACE(pressed_after);
        const std::size_t before = line.from_pc().size();
        line.drop_pending();
        peer.on_byte = [&](std::size_t heard) {
            // The peer's count runs on from the first round, so the press is placed relative to
            // the bytes sent before this one.
            if (heard == before + pressed_after) keys.key(pc::key::esc);
        };
        EXPECT_EQ(halvern::transmit_command(), 2);
        EXPECT_EQ(line.from_pc().size() - before, pressed_after);
        // In the second round the whole reply is already queued when receiving begins. An empty
        // response therefore shows that the keyboard is looked at before the first byte is taken.
        EXPECT_EQ(response(), Bytes(32, 0));
        EXPECT_EQ(keys.keys_left(), 0u);
    }
}

TEST_P(EscCancel, OtherKeysAreReadAndDroppedAndTheExchangeGoesOn) {
    const VariantCase& v = GetParam();
    keys.keys("x").extended(pc::scan::up).key(pc::key::enter);
    EXPECT_EQ(halvern::transmit_command(), 0);
    EXPECT_EQ(response(), padded(v.reply));
    EXPECT_EQ(keys.keys_left(), 0u);
    // Same count as an undisturbed exchange, 7 + 12 = 19: the dropped keys cost no extra status
    // reads.
    EXPECT_EQ(line.status_reads(), v.request.size() + v.reply.size());
}

class EchoCheck : public SerialLink {};

TEST_P(EchoCheck, AWrongEchoEndsTheSendingAtThatByte) {
    const VariantCase& v = GetParam();
    // First byte, a middle one and the last. In the last case the request is complete and a reply
    // is queued, yet the call must still fail.
    for (const std::size_t wrong : {std::size_t{0}, std::size_t{3}, v.request.size() - 1}) {
        SCOPED_TRACE(wrong);
        const std::size_t before = line.from_pc().size();
        line.drop_pending();
        // In the second round before is 1, so echoes go wrong once more than 4 bytes are heard.
        // Bytes 2 to 4 pass, byte 5 fails, and the round has sent 4, which is wrong + 1.
        peer.wrong_echo_from = before + wrong;
        EXPECT_EQ(halvern::transmit_command(), 1);
        EXPECT_EQ(line.from_pc().size() - before, wrong + 1);
    }
}

TEST_P(EchoCheck, AMissingEchoIsATimeOut) {
    const VariantCase& v = GetParam();
    peer.echo = false;
    EXPECT_EQ(halvern::transmit_command(), 1);
    EXPECT_EQ(line.from_pc().size(), 1u);
    // One read to send the first byte, then the full limit waiting for its echo: 30,001 for
    // KESTRINE.
    EXPECT_EQ(line.status_reads(), 1 + std::uint64_t{v.poll_limit});
}

// Tests of these suites defined further down are included too; GoogleTest instantiates a suite's
// tests wherever they stand in the file.
INSTANTIATE_TEST_SUITE_P(Variants, SerialLink, testing::ValuesIn(variants()), variant_name);
// Row 0 is TRACEL20, the one row with esc_cancel.
INSTANTIATE_TEST_SUITE_P(Variants, EscCancel,
                         testing::ValuesIn(std::vector<VariantCase>{variants()[0]}), variant_name);
// Row 3 is KESTRINE, the one row with echo.
INSTANTIATE_TEST_SUITE_P(Variants, EchoCheck,
                         testing::ValuesIn(std::vector<VariantCase>{variants()[3]}), variant_name);

TEST_P(SerialLink, InitializePortProgramsSpeedAndFormatAndClearsInterruptsAndModemLines) {
    const VariantCase& v = GetParam();
    // With a fixed divisor the rate setting has no say, so one pass is enough and the expected
    // speed comes from the table.
    const std::vector<std::int16_t> rates = v.profile->variant->fixed_divisor != 0
                                                ? std::vector<std::int16_t>{0}
                                                : std::vector<std::int16_t>{0, 1, 2, 3, 4};
    // Indexed by halvern::rate, so the order must follow the rate numbers: rate 3 is 1200.
    const std::uint32_t speeds[] = {9600, 4800, 2400, 1200, 300};
    for (const std::int16_t rate : rates) {
        SCOPED_TRACE(rate);
        // The interrupt enable and modem control registers are set to non-zero values first;
        // otherwise the zeros read back below would prove nothing.
        pc::outportb(0x3F8 + 1, 0x0F);
        pc::outportb(0x3F8 + 4, 0x1F);
        // Cleared after the writes above, since raising the modem lines can itself be logged, as
        // was the programming done in SetUp.
        peer.events.clear();
        halvern::rate = rate;
        halvern::initialize_port();
        const std::uint32_t speed =
            v.profile->variant->fixed_divisor != 0 ? v.bits_per_second : speeds[rate];
        EXPECT_EQ(line.params(), (pc::LineParams{speed, 8, 'N', 1}));
        EXPECT_EQ(peer.events,
                  (std::vector<std::string>{"line " + std::to_string(speed), "modem --"}));
        // 8 data bits, no parity, one stop bit, and the divisor latch bit clear again. With that
        // bit still set, the next read would return half of the divisor instead of the interrupt
        // enables.
        EXPECT_EQ(pc::inportb(0x3F8 + 3), 0x03);
        EXPECT_EQ(pc::inportb(0x3F8 + 1), 0x00);
        EXPECT_EQ(pc::inportb(0x3F8 + 4), 0x00);
        // The low divisor byte is written to the same address as the transmit register, so it
        // would go out on the wire if the latch bit were not set first.
        EXPECT_TRUE(line.from_pc().empty());  // nothing reached the transmitter
    }
}

// The retry rule around transmit_command.
TEST_P(SerialLink, ARequestIsTriedUpToTheVariantsAttemptLimit) {
    const VariantCase& v = GetParam();
    int checks = 0;
    // Builds a check that says good on its attempt-th call. attempt is captured by value because
    // the parameter is gone by the time the check runs, while checks stays shared so that the test
    // can reset it.
    const auto good_on = [&](int attempt) {
        return [&, attempt] {
            return ++checks == attempt ? halvern::Verdict::good : halvern::Verdict::bad;
        };
    };
    // Success on the last permitted attempt still counts.
    EXPECT_EQ(halvern::exchange(good_on(v.attempts)), halvern::Outcome::good);
    EXPECT_EQ(peer.requests, v.attempts);

    checks = 0;
    peer.requests = 0;
    // The check would turn good one call too late: KESTRINE sends 3 requests, the others 10, and
    // the fourth or eleventh is never sent.
    EXPECT_EQ(halvern::exchange(good_on(v.attempts + 1)), halvern::Outcome::failed);
    EXPECT_EQ(peer.requests, v.attempts);

    checks = 0;
    peer.requests = 0;
    // A refusal is final: the first attempt is bad, the second refused, and no third request
    // follows although every variant would allow one.
    EXPECT_EQ(halvern::exchange([&] {
                  return ++checks == 2 ? halvern::Verdict::refused : halvern::Verdict::bad;
              }),
              halvern::Outcome::refused);
    EXPECT_EQ(peer.requests, 2);
}

// The line between the UART and the in-process one, noting what the program tells of the reply
// it expects and how many bytes it had read by then.
struct ToldLine final : pc::LineBackend {
    explicit ToldLine(pc::LineBackend& line) : line(line) {}
    void configure(const pc::LineParams& params) override { line.configure(params); }
    void set_modem_lines(bool dtr, bool rts) override { line.set_modem_lines(dtr, rts); }
    std::uint8_t line_status() override { return line.line_status(); }
    std::uint8_t receive() override { return line.receive(); }
    void transmit(std::uint8_t byte) override { line.transmit(byte); }
    std::uint64_t bytes_taken() const override { return line.bytes_taken(); }
    void expect_status_reads(std::uint32_t reads) override { line.expect_status_reads(reads); }
    // Recorded and not passed on. Together with bytes_taken it shows when the program spoke up,
    // not just what it said.
    void expect_received_bytes(std::uint32_t bytes) override {
        told.push_back({bytes, line.bytes_taken()});
    }
    pc::LineBackend& line;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> told;
};

// Each attempt tells the UART, before the reply's first byte, how long the good reply is.
TEST_P(SerialLink, EachAttemptTellsTheUartHowLongTheGoodReplyIs) {
    const VariantCase& v = GetParam();
    ToldLine told(line);
    // Takes the place of the fixture's line on the same port; the traffic still ends up at line
    // and the peer behind it.
    pc::attach_line(1, &told);
    int checks = 0;
    const auto check = [&] {
        return ++checks == 2 ? halvern::Verdict::good : halvern::Verdict::bad;
    };
    EXPECT_EQ(halvern::exchange(check, v.reply.size()), halvern::Outcome::good);
    // Echoes count as bytes taken, so on KESTRINE the first note comes at 7 and the second at 7 +
    // 12 + 7 = 26. That places it after the sending and before the reply; without echo the notes
    // come at 0 and at one reply length.
    const std::uint64_t echoes = v.echo ? v.request.size() : 0;
    using Told = std::pair<std::uint32_t, std::uint64_t>;
    const auto length = static_cast<std::uint32_t>(v.reply.size());
    EXPECT_EQ(told.told,
              (std::vector<Told>{{length, echoes}, {length, 2 * echoes + v.reply.size()}}));
    told.told.clear();
    EXPECT_EQ(halvern::exchange([] { return halvern::Verdict::good; }), halvern::Outcome::good);
    EXPECT_EQ(told.told.size(), 1U);
    EXPECT_EQ(told.told.front().first, 0U) << "no length: nothing known";
    // The length lasts for the exchange's attempts only: a request sent on its own after one
    // knows nothing of the reply.
    EXPECT_EQ(halvern::exchange([] { return halvern::Verdict::good; }, v.reply.size()),
              halvern::Outcome::good);
    told.told.clear();
    halvern::transmit_command();
    ASSERT_FALSE(told.told.empty());
    EXPECT_EQ(told.told.back().first, 0U) << "the exchange's length outlived it";
    // told is a local and is gone before TearDown runs, so the port gets the fixture's line back
    // first.
    pc::attach_line(1, &line);
}

TEST_P(SerialLink, TimeOutsFailAttemptsWithoutAskingTheCheck) {
    const VariantCase& v = GetParam();
    // Requests are still heard and counted but never answered, so every attempt ends in a
    // time-out.
    peer.reply.clear();
    int checks = 0;
    EXPECT_EQ(halvern::exchange([&] {
                  ++checks;
                  return halvern::Verdict::good;
              }),
              halvern::Outcome::failed);
    EXPECT_EQ(checks, 0);
    // Each attempt sends the full request again: 3 * 7 = 21 bytes for KESTRINE, 10 * 3 = 30 for
    // RIVDL_20.
    EXPECT_EQ(line.from_pc().size(), v.attempts * v.request.size());
}

TEST_P(EscCancel, EscEndsTheRetriesAtOnce) {
    // The script holds a single ESC, so a second attempt would find no key and put its request on
    // the wire; the empty line proves there was none.
    keys.key(pc::key::esc);
    EXPECT_EQ(halvern::exchange([] { return halvern::Verdict::bad; }), halvern::Outcome::cancelled);
    EXPECT_TRUE(line.from_pc().empty());
}

}  // namespace
}  // namespace shell_test
