// The simulated Tracelle: what it answers, to whom, and its faults; its memory tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "instruments/tracelle.hpp"
#include "instruments/tracelle_table.hpp"
#include "tests/support/scratch_directory.hpp"

namespace {

using instruments::Tracelle;
using instruments::TracelleMemory;
using instruments::TracelleReply;
using instruments::TracelleSettings;
using Bytes = std::vector<std::uint8_t>;

// Keeps both arguments of each send() call at the same index, so delays[i] is the wait that came
// with bytes[i].
struct Capture final : instruments::Output {
    void send(std::uint8_t byte, std::uint32_t delay_reads) override {
        bytes.push_back(byte);
        delays.push_back(delay_reads);
    }
    Bytes bytes;
    std::vector<std::uint32_t> delays;
};

// Feeds a request to the model and returns what it answered.
Bytes ask(Tracelle& recorder, std::initializer_list<std::uint8_t> request) {
    // A new Capture for each call means only this request's answer comes back. The recorder itself
    // is the caller's and keeps its state, so repeated calls can watch a fault run out or a
    // sequence move on.
    Capture out;
    for (std::uint8_t byte : request) recorder.receive(byte, out);
    return out.bytes;
}

// Builds a whole expected frame around the body: FE FE, the controller E0 as receiver, the
// recorder 9E as sender, and FD at the end. That adds five bytes, so a seven-byte body makes the
// frame of 12 that some tests check by size alone.
Bytes reply(std::initializer_list<std::uint8_t> body) {
    Bytes bytes{0xFE, 0xFE, 0xE0, 0x9E};
    bytes.reserve(bytes.size() + body.size() + 1);  // one growth only: GCC 12 misreads a regrowth
    for (std::uint8_t byte : body) bytes.push_back(byte);
    bytes.push_back(0xFD);
    return bytes;
}

// The whole frame is FE FE E0 9E FA FD. Tests compare all of it, so a refusal followed by further
// bytes would fail.
const Bytes refusal = reply({0xFA});

// Memory 0 leaves out the third value and memory 1 sets it to 9. That value shares a byte with the
// top digit of the count: 12345 with 9 is answered as 91 23 45.
TracelleSettings two_memories() {
    TracelleSettings s;
    s.memories = {{146'520'000, 127}, {1'234'567'890, 12345, 9}};
    return s;
}

TEST(Tracelle, AnswersEachRequestWithItsLayout) {
    Tracelle recorder(two_memories());
    // The two command bytes come back at the head of the reply, before the three identity letters.
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}),
              reply({0x7F, 0x09, 'T', 'R', 'L', 0x20, 0x01}));
    // A frequency is ten decimal digits in five packed bytes, lowest pair first: 0146520000 Hz
    // becomes 00 00 52 46 01.
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x00, 0xFD}),
              reply({0x7F, 0x22, 0x00, 0x00, 0x52, 0x46, 0x01}));
    // A count runs the other way, highest digits first: 127 becomes 00 01 27.
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x23, 0x00, 0x00, 0xFD}),
              reply({0x7F, 0x23, 0x00, 0x01, 0x27}));
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x01, 0xFD}),
              reply({0x7F, 0x22, 0x90, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x23, 0x00, 0x01, 0xFD}),
              reply({0x7F, 0x23, 0x91, 0x23, 0x45}));
}

// With two memories in the table, number 2 and the last possible number, 9999, are answered with
// zeros and not refused. The number travels as packed decimal, so 99 99 means 9999.
TEST(Tracelle, MemoryPastTheTableIsEmpty) {
    Tracelle recorder(two_memories());
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x02, 0xFD}),
              reply({0x7F, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x23, 0x99, 0x99, 0xFD}),
              reply({0x7F, 0x23, 0x00, 0x00, 0x00}));
}

TEST(Tracelle, HearsOnlyWholeFramesFromTheControllerToItself) {
    Tracelle recorder(two_memories());
    // One recorder hears these in turn, so an ignored frame must also leave nothing behind that
    // disturbs the next one.
    const std::vector<std::vector<std::uint8_t>> ignored{
        {0xFE, 0xFE, 0x9F, 0xE0, 0x7F, 0x09, 0xFD},  // another unit's address
        {0xFE, 0xFE, 0x9E, 0xE1, 0x7F, 0x09, 0xFD},  // another controller
        {0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD},        // half a preamble
    };
    for (const auto& frame : ignored) {
        Capture out;
        // The loop is written out because ask() takes an initializer_list, which cannot be made
        // from a vector.
        for (std::uint8_t byte : frame) recorder.receive(byte, out);
        EXPECT_TRUE(out.bytes.empty());
    }
    // Line noise before a proper frame does not hide it.
    EXPECT_EQ(ask(recorder, {0x00, 0xFD, 0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}).size(), 12u);
}

// These frames are addressed correctly, so they earn a refusal and not silence. In order: an
// unknown byte after 7F, a memory number with the non-decimal digit A, a memory number one byte
// short, and an unknown command.
TEST(Tracelle, RefusesWhatItDoesNotKnow) {
    Tracelle recorder(two_memories());
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x40, 0x00, 0x00, 0xFD}), refusal);
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x0A, 0x00, 0xFD}), refusal);
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0xFD}), refusal);
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x05, 0x00, 0xFD}), refusal);
}

TEST(Tracelle, IgnoresEverythingAtAnotherDataRate) {
    Tracelle recorder(two_memories());
    // At 4800 the recorder must stay silent, not refuse. Going back to 9600 on the same object
    // shows that the unheard request did no lasting harm.
    recorder.line_changed({4800, 8, 'N', 1});
    EXPECT_TRUE(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}).empty());
    recorder.line_changed({9600, 8, 'N', 1});
    EXPECT_FALSE(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}).empty());
}

TEST(Tracelle, RefusesFromAMemoryOn) {
    TracelleSettings s = two_memories();
    // The limit is inclusive: memory 0 still answers and memory 1 is the first refused. Memories 2
    // and 99 lie past the table and would otherwise read as zeros, so the refusal has to win over
    // emptiness.
    s.refuse_from = 1;
    Tracelle recorder(s);
    EXPECT_NE(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x00, 0xFD}), refusal);
    // The loop variable must be a uint8_t, as an int inside the braced request below would be a
    // narrowing error.
    for (std::uint8_t low : {0x01, 0x02, 0x99}) {
        EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, low, 0xFD}), refusal);
        EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x23, 0x00, low, 0xFD}), refusal);
    }
}

TEST(Tracelle, RefusesMemoryZeroForItsFirstRequests) {
    TracelleSettings s = two_memories();
    // Each refused request uses up one of the two, so the third gets the normal frequency.
    s.refuse_zero = 2;
    Tracelle recorder(s);
    // The bytes behind a named initializer_list live as long as the list does, so it can be sent
    // repeatedly.
    const std::initializer_list<std::uint8_t> zero{0xFE, 0xFE, 0x9E, 0xE0, 0x7F,
                                                   0x22, 0x00, 0x00, 0xFD};
    EXPECT_EQ(ask(recorder, zero), refusal);
    EXPECT_EQ(ask(recorder, zero), refusal);
    EXPECT_EQ(ask(recorder, zero), reply({0x7F, 0x22, 0x00, 0x00, 0x52, 0x46, 0x01}));
}

TEST(Tracelle, SpoilsTheDigitsOfTheFirstRepliesOfAKind) {
    TracelleSettings s = two_memories();
    // A positive number spoils that many replies of the kind, here the first only; -1 spoils them
    // without end, as the three rounds below check. The spoiled digit is the last one, which turns
    // into A: 27 becomes 2A and 01 becomes 0A, while the frame keeps its length.
    s.bad_digits[static_cast<std::size_t>(TracelleReply::count)] = 1;
    s.bad_digits[static_cast<std::size_t>(TracelleReply::identification)] = -1;
    Tracelle recorder(s);
    const std::initializer_list<std::uint8_t> count{0xFE, 0xFE, 0x9E, 0xE0, 0x7F,
                                                    0x23, 0x00, 0x00, 0xFD};
    EXPECT_EQ(ask(recorder, count), reply({0x7F, 0x23, 0x00, 0x01, 0x2A}));
    EXPECT_EQ(ask(recorder, count), reply({0x7F, 0x23, 0x00, 0x01, 0x27}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}),
                  reply({0x7F, 0x09, 'T', 'R', 'L', 0x20, 0x0A}));
    }
}

TEST(Tracelle, WrongIdentityAndSlowReplies) {
    TracelleSettings s = two_memories();
    s.identity = "TRX";
    s.reply_delay[static_cast<std::size_t>(TracelleReply::identification)] = 30'000;
    Tracelle recorder(s);
    // A Capture is used directly because ask() drops the delays.
    Capture out;
    for (std::uint8_t byte : {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}) {
        recorder.receive(byte, out);
    }
    EXPECT_EQ(out.bytes, reply({0x7F, 0x09, 'T', 'R', 'X', 0x20, 0x01}));
    EXPECT_EQ(out.delays.front(), 30'000u);  // before the first byte only
    EXPECT_EQ(out.delays.back(), 0u);
    // A wrong identity does not stop the recorder from answering memory requests.
    EXPECT_EQ(ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x22, 0x00, 0x00, 0xFD}).size(), 12u);
}

TEST(Tracelle, CurrentFrequencyFollowsItsSequenceAndKeepsTheLast) {
    TracelleSettings s;
    s.log_sequence = {151'625'000, 146'520'001};
    Tracelle recorder(s);
    std::vector<long> heard;
    // Called for each request with a running index. It goes on to 2 although the sequence has only
    // two entries, so it counts requests and not positions in the sequence.
    recorder.heard = [&](const instruments::TracelleRequest& r) {
        EXPECT_EQ(r.kind, TracelleReply::current);
        heard.push_back(r.index);
    };
    const std::initializer_list<std::uint8_t> current{0xFE, 0xFE, 0x9E, 0xE0, 0x03, 0xFD};
    EXPECT_EQ(ask(recorder, current), reply({0x03, 0x00, 0x50, 0x62, 0x51, 0x01}));
    EXPECT_EQ(ask(recorder, current), reply({0x03, 0x01, 0x00, 0x52, 0x46, 0x01}));
    EXPECT_EQ(ask(recorder, current), reply({0x03, 0x01, 0x00, 0x52, 0x46, 0x01}));
    EXPECT_EQ(heard, (std::vector<long>{0, 1, 2}));
}

TEST(Tracelle, ACycledSequenceHoldsEachFrequencyAndStartsOver) {
    TracelleSettings s;
    s.log_sequence = {151'625'000, 146'520'001};
    // Each entry is held for two replies and the list then wraps, so request n, from 0, gets entry
    // (n / 2) % 2. Request 4 gives entry 0 again.
    s.log_cycle = 2;
    Tracelle recorder(s);
    const std::initializer_list<std::uint8_t> current{0xFE, 0xFE, 0x9E, 0xE0, 0x03, 0xFD};
    const Bytes first = reply({0x03, 0x00, 0x50, 0x62, 0x51, 0x01});
    const Bytes second = reply({0x03, 0x01, 0x00, 0x52, 0x46, 0x01});
    for (const Bytes& expected : {first, first, second, second, first, first, second}) {
        EXPECT_EQ(ask(recorder, current), expected);
    }
}

TEST(Tracelle, WandersAmongValidChannelsByDefault) {
    Tracelle recorder;
    const Bytes answer = ask(recorder, {0xFE, 0xFE, 0x9E, 0xE0, 0x03, 0xFD});
    // Without a sequence the frequency is not fixed, so only its form is checked. The assertion
    // must come first because the lines below index up to byte 9.
    ASSERT_EQ(answer.size(), 11u);
    // Byte 4 repeats the command 03, bytes 5 to 9 hold the frequency and byte 10 is FD.
    for (std::size_t i = 5; i < 10; ++i) EXPECT_TRUE(instruments::is_packed(answer[i]));
    EXPECT_NE(answer[8] | answer[9], 0);  // some megahertz
}

TEST(TracelleTable, GeneratedMemoriesLookLikeAScan) {
    const auto table = instruments::tracelle_memories(2000);
    ASSERT_EQ(table.size(), 2000u);
    for (const TracelleMemory& m : table) {
        EXPECT_GE(m.frequency_hz, 25'000'000u);
        EXPECT_LE(m.frequency_hz, 1'300'000'000u);
        // Either channel step will do; a frequency need not fit both.
        EXPECT_TRUE(m.frequency_hz % 5'000 == 0 || m.frequency_hz % 12'500 == 0);
        EXPECT_GE(m.count, 1u);
        EXPECT_LE(m.count, 99'999u);
    }
    // A second call must give the same table. Only frequency and count are compared, and this form
    // of std::equal takes the second range's length on trust, so both calls must ask for the same
    // number.
    const auto again = instruments::tracelle_memories(2000);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), again.begin(),
                           [](const TracelleMemory& a, const TracelleMemory& b) {
                               return a.frequency_hz == b.frequency_hz && a.count == b.count;
                           }));
    // The table stops at 10000 entries, as many as four-digit memory numbers can reach.
    EXPECT_EQ(instruments::tracelle_memories(20000).size(), 10000u);
}

TEST(TracelleTable, MemoryFileLines) {
    const test_support::ScratchDirectory dir("tracelle-table");
    const auto path = dir / "memories.txt";
    {
        // The inner scope closes the stream, so the text is on disk before the reader opens it.
        std::ofstream out(path);
        // Two records must survive a comment, a CR LF ending, a blank line and spaces around the
        // fields. 99999 is the largest count accepted.
        out << "# frequency_hz,count\n146520000,127\r\n\n 1234567890 , 99999\n";
    }
    std::string error;
    const auto table = instruments::read_tracelle_memories(path.string(), error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ((*table)[1].frequency_hz, 1'234'567'890u);
    EXPECT_EQ((*table)[1].count, 99'999u);

    {
        std::ofstream out(path);
        out << "146520000,127\n146520000,100000\n";
    }
    EXPECT_FALSE(instruments::read_tracelle_memories(path.string(), error));
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;

    // Among these are a missing count, a wrong separator, a frequency of eleven digits and a
    // negative count.
    for (const char* bad : {"", "146520000", "146520000;1", "x,1", "10000000000,1", "1,-1"}) {
        EXPECT_FALSE(instruments::parse_tracelle_memory(bad)) << bad;
    }
}

}  // namespace
