// The simulator's command line: the option syntax, numbers, its own settings and the check
// for options nobody knows.
#include <gtest/gtest.h>

#include "instruments/sim/config.hpp"
#include "instruments/sim/setup.hpp"

namespace {

// Tests the simulator's command line at two levels: the option list with its lookups, and the
// settings that read_config builds from it. Each case makes its options from literal arguments
// through this helper and passes in an error string, which stays empty on success and names the
// option on failure.
sim::Options options(std::vector<std::string> args) {
    return sim::Options(std::move(args));
}

TEST(SimOptions, EachSyntaxGivesItsValueAndTheLastOneCounts) {
    // A single dash does not start an option, so --n takes -5 as its value. Only the first equals
    // sign splits, so --e holds x=y and there is no option x.
    auto o = options({"--a=1", "--b", "2", "--c", "--d=", "--n", "-5", "--a=3", "--e=x=y"});
    EXPECT_EQ(o.value("a"), "3");
    EXPECT_EQ(o.value("b"), "2");
    EXPECT_TRUE(o.flag("c"));
    // Another option follows --c, so it has no value at all, unlike --d= whose value is empty.
    EXPECT_EQ(o.value("c"), std::nullopt);
    EXPECT_EQ(o.value("d"), "");
    EXPECT_EQ(o.value("n"), "-5");
    EXPECT_EQ(o.value("e"), "x=y");
    EXPECT_FALSE(o.flag("x"));
    EXPECT_EQ(o.value("--b"), "2");  // asked for with its dashes
    // Names keep the order given and repeat a, although only its last value counts.
    EXPECT_EQ(o.names(), (std::vector<std::string>{"a", "b", "c", "d", "n", "a", "e"}));
    EXPECT_TRUE(o.stray().empty());
}

TEST(SimOptions, AnArgumentThatIsNoOptionNorAValueIsStray) {
    // The bare -- is not taken as the value of --pace; it is stray and pace stays a plain flag.
    auto o = options({"tracelle", "--pace", "--", "--link", "/tmp/x"});
    EXPECT_EQ(o.stray(), (std::vector<std::string>{"tracelle", "--"}));
    EXPECT_TRUE(o.flag("pace"));
    EXPECT_EQ(o.value("link"), "/tmp/x");
}

TEST(SimOptions, NumbersAreDecimalOrHexAndJunkIsAnError) {
    struct Case {
        const char* given;
        long expected;  // the fallback 7 where an error is expected
        bool error;
    };
    // A leading zero does not mean octal: 010 is ten. 0XB0 is 11 * 16 = 176. An absent option
    // gives the fallback without an error, but --n without a value is an error.
    const Case cases[] = {
        {"--n=12", 12, false},
        {"--n=0x1F", 31, false},
        {"--n=0XB0", 176, false},
        {"--n=010", 10, false},
        {"--n=-3", -3, false},
        {"--n=abc", 7, true},
        {"--n=12x", 7, true},
        {"--n=0x", 7, true},
        {"--n=", 7, true},
        {"--n= 1", 7, true},
        {"--n=0x-1", 7, true},
        {"--n=1.5", 7, true},
        {"--n=99999999999999999999", 7, true},
        {"--n", 7, true},
        {"--other=1", 7, false},
    };
    for (const Case& c : cases) {
        // Fresh for each case, because the text is the only sign of failure: the fallback 7 also
        // comes back for an absent option.
        std::string error;
        EXPECT_EQ(options({c.given}).number("n", 7, error), c.expected) << c.given;
        EXPECT_EQ(!error.empty(), c.error) << c.given << ": " << error;
        if (c.error) {
            EXPECT_NE(error.find("--n"), std::string::npos) << error;
        }
    }
}

// The rates a board may run at are those the tools' rate dialog offers.
TEST(SimOptions, ADataRateIsOneTheToolsCanSet) {
    struct Case {
        const char* given;
        std::uint32_t expected;
        bool error;
    };
    // 9600 is both the default and the result on error, so only the error text tells them apart.
    // 19200 is a valid number but not an accepted rate.
    const Case cases[] = {
        {"--rate=300", 300, false},   {"--rate=2400", 2400, false}, {"--other=1", 9600, false},
        {"--rate=19200", 9600, true}, {"--rate=1234", 9600, true},  {"--rate=fast", 9600, true},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(options({c.given}).data_rate(error), c.expected) << c.given;
        EXPECT_EQ(!error.empty(), c.error) << c.given << ": " << error;
    }
    std::string error;
    options({"--rate=1234"}).data_rate(error);
    EXPECT_EQ(error, "--rate must be 9600, 4800, 2400, 1200 or 300");
}

TEST(SimOptions, OnlyOptionsNobodyKnowsAreUnknown) {
    // Here memories is known because it was read, and bank-count because the usage text lists it.
    // The name bank is only the start of a listed one and stays unknown; typo is given twice but
    // reported once.
    auto o = options({"--pace", "--memories=4", "--bank-count=3", "--bank=1", "--typo", "--typo"});
    std::string error;
    o.number("memories", 0, error);  // what a maker reads
    EXPECT_TRUE(o.asked("--memories"));
    // Asking this does not itself mark the option as read: typo is still unknown below.
    EXPECT_FALSE(o.asked("typo"));
    const std::string_view usage = "  --bank-count=N   banks in use\n  --status=FILE\n";
    EXPECT_EQ(sim::unknown_options(o, usage), (std::vector<std::string>{"bank", "typo"}));
}

TEST(SimConfig, ReadsTheSimulatorsOwnSettings) {
    sim::Config c;
    std::string error;
    ASSERT_TRUE(sim::read_config(
        options({"--pace", "--latency=16", "--link", "/tmp/com1", "--verbose", "--replug-after=250",
                 "--delay-ms=3", "--noise=100", "--drop=0x20", "--silent-after=5", "--garbage=2",
                 "--stale", "--long-replies", "--unplug-after=70", "--seed=42"}),
        c, error))
        << error;
    EXPECT_TRUE(c.pace);
    EXPECT_EQ(c.latency_ms, 16u);
    EXPECT_EQ(c.link, "/tmp/com1");
    // No --log is given; the bare --verbose sets this.
    EXPECT_EQ(c.log, "-");
    EXPECT_EQ(c.replug_after_ms, 250u);
    instruments::LineFaults f;
    // The 3 ms delay becomes 1500 reads, 500 to the millisecond, and the hex drop 0x20 is 32.
    f.noise = 100, f.drop = 32, f.reply_delay = 1500, f.silent_after = 5, f.garbage = 2;
    f.stale = f.long_replies = true, f.unplug_after = 70, f.seed = 42;
    EXPECT_EQ(c.faults, f);
}

TEST(SimConfig, DefaultsAreAPlainUnpacedLine) {
    sim::Config c;
    std::string error;
    ASSERT_TRUE(sim::read_config(options({}), c, error));
    EXPECT_FALSE(c.pace || c.help);
    EXPECT_EQ(c.latency_ms, 0u);
    EXPECT_TRUE(c.link.empty() && c.log.empty());
    EXPECT_FALSE(c.replug_after_ms);
    EXPECT_EQ(c.faults, instruments::LineFaults{});
}

TEST(SimConfig, BadValuesAreRefusedByName) {
    // Covers flags given a value, options with a missing or empty one, and numbers that are
    // malformed or out of range.
    const std::vector<std::vector<std::string>> cases = {
        {"--pace=1"},       {"--noise=-1"},     {"--link"},
        {"--garbage=5000"}, {"--replug-after"}, {"--delay-reads=x"},
        {"--log="},         {"--stale", "yes"}, {"--latency=99999"},
    };
    for (const auto& args : cases) {
        sim::Config c;
        std::string error;
        EXPECT_FALSE(sim::read_config(options(args), c, error)) << args[0];
        // Cuts --noise=-1 to --noise; without an equals sign the whole argument is kept.
        std::string name = args[0].substr(0, args[0].find('='));
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

}  // namespace
