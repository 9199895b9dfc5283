// Line faults around a model: what each fault does to the bytes, that a seed repeats them
// exactly, and that the counters tell what was injected.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "instruments/faults.hpp"

namespace {

using instruments::FaultyInstrument;
using instruments::LineFaults;

constexpr std::uint8_t request_end = 0xFD;
const std::vector<std::uint8_t> ok_reply{0xFE, 0xFE, 0xE0, 0x9E, 0xFB, 0xFD};
constexpr std::uint32_t reply_delay = 7;

// Answers a request's end byte with an OK frame whose first byte comes after `reply_delay`
// reads; with `echo`, first sends back every byte it hears, as a CI-V bus does.
class OkUnit final : public instruments::Instrument {
  public:
    explicit OkUnit(bool echo = false) : echo_(echo) {}
    std::string_view name() const override { return "ok"; }
    void receive(std::uint8_t byte, instruments::Output& out) override {
        if (echo_) out.send(byte);
        if (byte != request_end) return;
        for (std::size_t i = 0; i < ok_reply.size(); ++i)
            out.send(ok_reply[i], i ? 0 : reply_delay);
    }

  private:
    bool echo_;
};

struct Sent {
    std::uint8_t byte;
    std::uint32_t delay;
    friend bool operator==(const Sent&, const Sent&) = default;
};

struct Recorder final : instruments::Output {
    void send(std::uint8_t byte, std::uint32_t delay) override { sent.push_back({byte, delay}); }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> b;
        for (const Sent& s : sent) b.push_back(s.byte);
        return b;
    }
    std::vector<Sent> sent;
};

// Sends `requests` requests of three bytes (the last one the end byte) and records the answers.
Recorder exchange(FaultyInstrument& line, int requests) {
    Recorder out;
    for (int i = 0; i < requests; ++i) {
        for (std::uint8_t b : {std::uint8_t{0x7F}, std::uint8_t{0x09}, request_end})
            line.receive(b, out);
    }
    return out;
}

TEST(LineFaults, WithoutFaultsEveryByteAndDelayPassesUnchanged) {
    OkUnit unit;
    FaultyInstrument line(unit, {});
    Recorder out = exchange(line, 2);
    std::vector<Sent> expected;
    for (int r = 0; r < 2; ++r) {
        for (std::size_t i = 0; i < ok_reply.size(); ++i)
            expected.push_back({ok_reply[i], i ? 0 : reply_delay});
    }
    EXPECT_EQ(out.sent, expected);
    EXPECT_EQ(line.counts().received, 6u);
    EXPECT_EQ(line.counts().sent, 12u);
    EXPECT_EQ(line.counts().replies, 2u);
    EXPECT_EQ(line.name(), "ok");
}

TEST(LineFaults, ReplyFaultsShapeEachReply) {
    struct Case {
        const char* what;
        LineFaults faults;
        std::size_t length;  // of one answer
        std::uint32_t first_delay;
    };
    const Case cases[] = {
        {"delay", {.reply_delay = 500}, 6, reply_delay + 500},
        {"garbage", {.garbage = 3}, 9, reply_delay},
        {"stale", {.stale = true}, 7, reply_delay},
        {"garbage and stale", {.garbage = 2, .stale = true}, 9, reply_delay},
        {"long", {.long_replies = true}, instruments::long_reply_length, reply_delay},
    };
    for (const Case& c : cases) {
        OkUnit unit;
        FaultyInstrument line(unit, c.faults);
        Recorder out = exchange(line, 1);
        ASSERT_EQ(out.sent.size(), c.length) << c.what;
        EXPECT_EQ(out.sent[0].delay, c.first_delay) << c.what;
        auto bytes = out.bytes();
        if (c.faults.long_replies) {
            // The reply runs on past 32 bytes with filler and ends with its own end byte.
            EXPECT_TRUE(std::equal(ok_reply.begin(), ok_reply.end() - 1, bytes.begin())) << c.what;
            EXPECT_EQ(std::count(bytes.begin(), bytes.end() - 1, request_end), 0) << c.what;
            EXPECT_EQ(bytes.back(), request_end) << c.what;
            EXPECT_EQ(line.counts().lengthened, 1u);
        } else {
            // The reply itself is whole; what was added comes after it.
            EXPECT_TRUE(std::equal(ok_reply.begin(), ok_reply.end(), bytes.begin())) << c.what;
        }
        const auto& n = line.counts();
        EXPECT_EQ(n.garbage, c.faults.garbage) << c.what;
        EXPECT_EQ(n.stale, c.faults.stale ? 1u : 0u) << c.what;
        EXPECT_EQ(n.delayed, c.faults.reply_delay ? 1u : 0u) << c.what;
        EXPECT_EQ(n.sent, c.length) << c.what;
    }
}

TEST(LineFaults, SilenceAfterNRepliesStopsTheRepliesButNotTheBusEcho) {
    for (bool echo : {false, true}) {
        OkUnit unit(echo);
        FaultyInstrument line(unit, {.silent_after = 2, .echoes = echo});
        Recorder out = exchange(line, 4);
        std::size_t echoes = echo ? 12 : 0;
        EXPECT_EQ(out.sent.size(), echoes + 2 * ok_reply.size()) << echo;
        EXPECT_EQ(line.counts().replies, 4u);
        EXPECT_EQ(line.counts().silenced, 2u);
    }
}

TEST(LineFaults, EchoesAreNotReplies) {
    OkUnit unit(true);
    FaultyInstrument line(
        unit, {.reply_delay = 100, .stale = true, .long_replies = true, .echoes = true});
    Recorder out = exchange(line, 1);
    // 7F and 09 come back alone and undelayed; the end byte's echo leads the stretched reply.
    ASSERT_EQ(out.sent.size(), 3 + instruments::long_reply_length + 1);
    EXPECT_EQ(out.sent[0], (Sent{0x7F, 0}));
    EXPECT_EQ(out.sent[1], (Sent{0x09, 0}));
    EXPECT_EQ(out.sent[2], (Sent{request_end, 0}));
    EXPECT_EQ(out.sent[3], (Sent{0xFE, reply_delay + 100}));
    EXPECT_EQ(line.counts().replies, 1u);
}

TEST(LineFaults, NoiseChangesAboutOneInNBytesAndCountsEachChange) {
    OkUnit unit;
    FaultyInstrument line(unit, {.noise = 10, .seed = 3});
    Recorder out = exchange(line, 1000);
    ASSERT_EQ(out.sent.size(), 6000u);
    std::uint64_t changed = 0;
    for (std::size_t i = 0; i < out.sent.size(); ++i)
        changed += out.sent[i].byte != ok_reply[i % 6];
    EXPECT_EQ(changed, line.counts().noisy);
    EXPECT_GT(changed, 450u);
    EXPECT_LT(changed, 750u);
}

TEST(LineFaults, DroppedBytesAreCountedAndTheirTimeStillPasses) {
    OkUnit unit;
    FaultyInstrument line(unit, {.drop = 4, .seed = 9});
    Recorder out = exchange(line, 1000);
    EXPECT_EQ(out.sent.size() + line.counts().dropped, 6000u);
    EXPECT_GT(line.counts().dropped, 1200u);
    EXPECT_LT(line.counts().dropped, 1800u);
    std::uint64_t delays = 0;
    for (const Sent& s : out.sent) delays += s.delay;
    // Only a dropped last byte of the last reply could take its delay along; none has one.
    EXPECT_EQ(delays, 1000u * reply_delay);
}

TEST(LineFaults, TheSameSeedGivesTheSameBytesAnotherSeedOthers) {
    auto run = [](std::uint64_t seed) {
        OkUnit unit;
        FaultyInstrument line(unit,
                              {.noise = 7, .drop = 11, .garbage = 2, .stale = true, .seed = seed});
        return std::pair{exchange(line, 200).bytes(), line.counts()};
    };
    auto [first, first_counts] = run(5);
    auto [again, again_counts] = run(5);
    auto [other, other_counts] = run(6);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first_counts, again_counts);
    EXPECT_NE(first, other);
}

TEST(LineFaults, UnpluggedLineLosesEverythingUntilReplugged) {
    OkUnit unit;
    FaultyInstrument line(unit, {.unplug_after = 5});
    Recorder out = exchange(line, 2);  // the 5th byte is the second request's end byte
    EXPECT_EQ(out.sent.size(), ok_reply.size());
    EXPECT_TRUE(line.unplugged());
    line.replug();
    Recorder after = exchange(line, 1);
    EXPECT_EQ(after.bytes(), ok_reply);
    EXPECT_FALSE(line.unplugged());
    EXPECT_EQ(line.counts().unplugs, 1u);
    EXPECT_EQ(line.counts().lost, 2u);  // the 5th and 6th byte
    line.unplug();
    line.unplug();
    EXPECT_EQ(line.counts().unplugs, 2u);
}

TEST(LineFaults, DescribeNamesEveryCounter) {
    instruments::FaultCounts c;
    c.noisy = 3, c.dropped = 1, c.unplugs = 2;
    std::string text = instruments::describe(c);
    for (const char* part :
         {"noise 3", "dropped 1", "unplugs 2", "replies 0", "stale 0", "long 0"}) {
        EXPECT_NE(text.find(part), std::string::npos) << text;
    }
}

}  // namespace
