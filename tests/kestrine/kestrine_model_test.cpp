// The Kestrine board as other CI-V software sees it: echo, identification, set and read of
// mode and frequency, refusals, data rate and address, and its faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "instruments/faults.hpp"
#include "instruments/kestrine.hpp"

namespace {

using instruments::Kestrine;
using instruments::KestrineSettings;
using Bytes = std::vector<std::uint8_t>;

// One byte from the instrument with the delay it asked for, so tests can check timing without
// waiting.
struct Sent {
    std::uint8_t byte;
    std::uint32_t delay;
};

// Stands in for the line and keeps the bytes in the order they were sent. Nothing is held back
// here, a delay is just recorded.
struct Collector final : instruments::Output {
    void send(std::uint8_t byte, std::uint32_t delay_reads) override {
        sent.push_back({byte, delay_reads});
    }
    Bytes bytes() const {
        Bytes b;
        for (const Sent& s : sent) b.push_back(s.byte);
        return b;
    }
    std::vector<Sent> sent;
};

pc::LineParams at(std::uint32_t bps) {
    return {bps, 8, 'N', 1};
}

// Sends one frame and returns what came back: the echo, then the reply.
Bytes talk(instruments::Instrument& board, const Bytes& frame) {
    // A new collector for each frame, so the result holds nothing from earlier ones. The board
    // answers from within receive(), so all of it is there when the loop ends.
    Collector out;
    for (const std::uint8_t b : frame) board.receive(b, out);
    return out.bytes();
}

// What comes back after the echo of `frame`.
Bytes reply_to(instruments::Instrument& board, const Bytes& frame) {
    // Cuts off as many bytes as were sent, after checking that they are the echo. A 7-byte frame
    // answered with ok gives 13 bytes back, of which the last 6 are returned. Boards with a
    // missing or wrong echo need talk() instead.
    Bytes back = talk(board, frame);
    EXPECT_GE(back.size(), frame.size());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), back.begin())) << "no echo";
    return Bytes(back.begin() + static_cast<long>(frame.size()), back.end());
}

// Wraps command and data in a frame from E0: request({0x7F, 0x09}) becomes FE FE 80 E0 7F 09 FD.
Bytes request(std::initializer_list<std::uint8_t> body, std::uint8_t to = 0x80) {
    Bytes frame{0xFE, 0xFE, to, 0xE0};
    frame.reserve(frame.size() + body.size() + 1);  // one growth only: GCC 12 misreads a regrowth
    for (std::uint8_t byte : body) frame.push_back(byte);
    frame.push_back(0xFD);
    return frame;
}

// Addresses are swapped against the request: to E0, from 80. FB accepts, and FA below refuses.
const Bytes ok{0xFE, 0xFE, 0xE0, 0x80, 0xFB, 0xFD};
const Bytes ng{0xFE, 0xFE, 0xE0, 0x80, 0xFA, 0xFD};

class Board : public ::testing::Test {
  protected:
    explicit Board(KestrineSettings settings = {}) : board(std::move(settings)) {
        // The board answers at 9600 8N1, so the line is set before the test body runs.
        board.line_changed(at(9600));
    }
    Kestrine board;
};

TEST_F(Board, IdentifiesItselfAsKstWithTwoDigitBytes) {
    // The reply repeats the command bytes, then gives three letters and two digit bytes: 12 bytes
    // with its frame.
    EXPECT_EQ(reply_to(board, request({0x7F, 0x09})),
              (Bytes{0xFE, 0xFE, 0xE0, 0x80, 0x7F, 0x09, 'K', 'S', 'T', 0x01, 0x00, 0xFD}));
    EXPECT_EQ(reply_to(board, request({0x7F, 0x02})), ok);
}

TEST_F(Board, SetsAndReadsModeAndFrequency) {
    std::vector<instruments::Receiver> changes;
    // Keeps a copy of the receiver at each change, for the count below.
    board.on_change([&](const instruments::Receiver& r) { changes.push_back(r); });

    EXPECT_EQ(reply_to(board, request({0x06, 0x05})), ok);
    EXPECT_EQ(reply_to(board, request({0x05, 0x00, 0x00, 0x55, 0x62, 0x01})), ok);
    // Filter 1, although the mode request named none.
    EXPECT_EQ(board.receiver(), (instruments::Receiver{0x05, 1, 162'550'000}));
    EXPECT_EQ(instruments::receiver_status(board.receiver()), "receiver: NFM 162.550000 MHz");
    // One call for each accepted setting.
    EXPECT_EQ(changes.size(), 2u);

    // Reading gives the frequency in the same byte order as it was set, so the five bytes match
    // those sent above.
    EXPECT_EQ(reply_to(board, request({0x03})),
              (Bytes{0xFE, 0xFE, 0xE0, 0x80, 0x03, 0x00, 0x00, 0x55, 0x62, 0x01, 0xFD}));
    EXPECT_EQ(reply_to(board, request({0x06, 0x02, 0x03})), ok);  // AM, filter 3
    // The mode comes back with its filter, here the 3 that was just set.
    EXPECT_EQ(reply_to(board, request({0x04})),
              (Bytes{0xFE, 0xFE, 0xE0, 0x80, 0x04, 0x02, 0x03, 0xFD}));
}

TEST_F(Board, RefusesWhatTheReceiverCannotTake) {
    // Taken before the refusals, to show that none of them changes even a part of the setting.
    const instruments::Receiver before = board.receiver();
    // Frequencies are read from the last byte back: 00 00 99 24 00 is 00 24 99 00 00, or
    // 24,990,000 Hz.
    const Bytes refused[] = {
        request({0x06, 0x03}),                          // CW: not a mode it has
        request({0x06, 0x05, 0x04}),                    // no filter 4
        request({0x06}),                                // no mode at all
        request({0x05, 0x00, 0x00, 0x00, 0x20, 0x05}),  // 520 MHz: in the gap
        request({0x05, 0x00, 0x00, 0x99, 0x24, 0x00}),  // 24.99 MHz: below the range
        request({0x05, 0x00, 0x00, 0x00, 0x00, 0x13}),  // 1300 MHz: above it
        request({0x05, 0x00, 0x00, 0x5A, 0x62, 0x01}),  // not packed decimal
        request({0x05, 0x00, 0x55, 0x62, 0x01}),        // four bytes
        request({0x7F, 0x33}),                          // unknown board command
        request({0x1A}),                                // unknown command
        request({0x03, 0x00}),                          // read with data
    };
    // All go to the same board one after another, so a refused frame must not disturb the one that
    // follows.
    for (const Bytes& frame : refused) EXPECT_EQ(reply_to(board, frame), ng);
    EXPECT_EQ(board.receiver(), before);
}

TEST_F(Board, TakesTheEdgesOfItsRange) {
    EXPECT_EQ(reply_to(board, request({0x05, 0x00, 0x00, 0x00, 0x25, 0x00})), ok);  // 25 MHz
    // 12 99 99 99 99 read backwards, one hertz below the limit. The board takes single hertz here,
    // while the tool's entry rules keep to channel steps.
    EXPECT_EQ(reply_to(board, request({0x05, 0x99, 0x99, 0x99, 0x99, 0x12})), ok);  // 1299.999999
    EXPECT_EQ(board.receiver().frequency_hz, 1'299'999'999u);
}

TEST_F(Board, EchoesEverythingButAnswersOnlyItsOwnAddressAndRate) {
    const Bytes other = request({0x7F, 0x09}, 0x81);
    // The echo comes from the bus, so it appears even for a frame meant for another address.
    EXPECT_EQ(talk(board, other), other);  // echo only

    board.line_changed(at(4800));
    const Bytes own = request({0x7F, 0x09});
    EXPECT_EQ(talk(board, own), own);
    // The right rate is not enough: with 7 data bits and even parity the board stays silent too.
    board.line_changed({9600, 7, 'E', 1});
    EXPECT_EQ(talk(board, own), own);

    board.line_changed(at(9600));
    // Back at its own settings the board answers at once, with 7 bytes of echo and the 12-byte
    // identification.
    EXPECT_EQ(talk(board, own).size(), own.size() + 12);
}

TEST_F(Board, AnswersTheFramesSource) {
    // Written out because request() always puts E0 as the sender. The reply must go to E1.
    const Bytes frame{0xFE, 0xFE, 0x80, 0xE1, 0x7F, 0x02, 0xFD};
    EXPECT_EQ(reply_to(board, frame), (Bytes{0xFE, 0xFE, 0xE1, 0x80, 0xFB, 0xFD}));
}

TEST(BoardFaults, RepliesSpoiledAsConfigured) {
    struct Case {
        const char* what;
        KestrineSettings settings;
        Bytes frame;
        // The reply alone, without the echo that reply_to() checks and removes.
        Bytes reply;
    };
    KestrineSettings other_identity;
    other_identity.identity = "KSX";
    KestrineSettings bad_digit;
    bad_digit.identity_digits = {0x9A, 0x00};
    KestrineSettings refuse_mode;
    refuse_mode.refuse_mode = true;
    KestrineSettings refuse_frequency;
    refuse_frequency.refuse_frequency = true;
    KestrineSettings at_8f;
    // The request has to use 8F as well, and the reply then names 8F as its sender.
    at_8f.address = 0x8F;
    const Case cases[] = {
        {"identity",
         other_identity,
         request({0x7F, 0x09}),
         {0xFE, 0xFE, 0xE0, 0x80, 0x7F, 0x09, 'K', 'S', 'X', 0x01, 0x00, 0xFD}},
        {"digit byte",
         bad_digit,
         request({0x7F, 0x09}),
         {0xFE, 0xFE, 0xE0, 0x80, 0x7F, 0x09, 'K', 'S', 'T', 0x9A, 0x00, 0xFD}},
        {"set mode", refuse_mode, request({0x06, 0x05}), ng},
        {"set frequency", refuse_frequency, request({0x05, 0x00, 0x00, 0x55, 0x62, 0x01}), ng},
        {"address", at_8f, request({0x7F, 0x02}, 0x8F), {0xFE, 0xFE, 0xE0, 0x8F, 0xFB, 0xFD}},
    };
    for (const Case& c : cases) {
        // A new board for each case, since the faults are fixed when it is built.
        Kestrine board(c.settings);
        board.line_changed(at(9600));
        EXPECT_EQ(reply_to(board, c.frame), c.reply) << c.what;
    }
}

TEST(BoardFaults, EchoMissingOrWrong) {
    const Bytes frame = request({0x7F, 0x02});
    KestrineSettings none;
    none.echo = instruments::Echo::none;
    Kestrine silent_bus(none);
    silent_bus.line_changed(at(9600));
    // The board still hears and answers the frame, and what is missing is the echo alone.
    EXPECT_EQ(talk(silent_bus, frame), ok);  // the reply without the echo

    KestrineSettings wrong;
    wrong.echo = instruments::Echo::wrong;
    Kestrine bad_bus(wrong);
    bad_bus.line_changed(at(9600));
    const Bytes back = talk(bad_bus, frame);
    // Fatal, because the loop below indexes into the answer. A wrong echo has as many bytes as a
    // right one.
    ASSERT_EQ(back.size(), frame.size() + ok.size());
    for (std::size_t i = 0; i < frame.size(); ++i) EXPECT_NE(back[i], frame[i]) << i;
}

// The line's reply delay (faults.hpp) holds back the reply, never the bus echo.
TEST(BoardFaults, ReplyDelayLeavesTheEchoAtOnce) {
    // Declared before the wrapper, so it is still there for as long as the wrapper uses it.
    Kestrine board({});
    instruments::LineFaults faults;
    faults.echoes = true;
    faults.reply_delay = 1234;
    instruments::FaultyInstrument line(board, faults);
    // Set through the wrapper, as a line would do it. The reply below shows that the board got the
    // setting.
    line.line_changed(at(9600));
    Collector out;
    for (const std::uint8_t b : request({0x7F, 0x02})) line.receive(b, out);
    // Seven bytes of echo, then the six of ok.
    ASSERT_EQ(out.sent.size(), 7u + 6u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(out.sent[i].delay, 0u) << i;
    // The delay stands on the first reply byte, right after the echo.
    EXPECT_EQ(out.sent[7].delay, 1234u);
}

TEST(FrequencyBytes, LeastSignificantPairFirst) {
    // Ten digits fill all five bytes, and as the pairs all differ, a swapped pair or half would
    // show.
    EXPECT_EQ(instruments::frequency_bytes(1'234'567'890),
              (std::array<std::uint8_t, 5>{0x90, 0x78, 0x56, 0x34, 0x12}));
    const Bytes bytes{0x90, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(instruments::frequency_from_bytes(bytes), 1'234'567'890u);
}

}  // namespace
