// Whether what a server sent before it closed was a refusal, and its words.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/network/refusal_text.hpp"

namespace {

constexpr pc::Nanoseconds ms = 1'000'000;

TEST(RefusalText, OnlyPrintableTextArrivedWithinTheSecondOfAnUnservedConnectionIsARefusal) {
    struct Case {
        const char* what;
        std::string before;  // heard on the connection before, at 0
        pc::Nanoseconds connected;
        std::string heard;
        bool served;  // the server answered a COM-PORT-OPTION command after the text
        std::optional<pc::Nanoseconds> arrived;
        std::string reason;
    };
    const std::string longest(pc::max_refusal, 'x');
    const Case cases[] = {
        {"ser2net's text", "", 0, "Port already in use\r\n", false, 20 * ms,
         "the server says: Port already in use"},
        {"on one line, blanks folded", "", 0, "\r\n  Port's device\r\n already\tin  use \r\n",
         false, 20 * ms, "the server says: Port's device already in use"},
        {"arrived just within the second", "", 0, "busy", false, 999 * ms, "the server says: busy"},
        {"arrived at the second", "", 0, "busy", false, 1000 * ms, ""},
        {"the second counts from the connection", "", 5000 * ms, "busy", false, 5500 * ms,
         "the server says: busy"},
        {"arrival unknown", "", 0, "busy", false, std::nullopt, ""},
        {"a byte that is no text first", "", 0,
         "\xFE"
         "busy",
         false, 20 * ms, ""},
        {"a byte that is no text after", "", 0, "busy\xFE", false, 20 * ms, ""},
        {"DEL is no text", "", 0, "busy\x7F", false, 20 * ms, ""},
        {"the server answered our commands", "", 0, "busy", true, 20 * ms, ""},
        {"the longest text", "", 0, longest, false, 20 * ms, "the server says: " + longest},
        {"longer than a refusal", "", 0, longest + "x", false, 20 * ms, ""},
        {"blanks alone", "", 0, "\r\n \t", false, 20 * ms, ""},
        {"nothing", "", 0, "", false, 20 * ms, ""},
        {"a new connection starts afresh", "\xFE data", 2000 * ms, "busy", false, 2100 * ms,
         "the server says: busy"},
        {"the last connection's text is forgotten", "busy", 2000 * ms, "", false, 2100 * ms, ""},
    };
    for (const Case& c : cases) {
        pc::RefusalText refusal;
        refusal.connected(0);
        for (const char byte : c.before) refusal.heard(static_cast<std::uint8_t>(byte));
        refusal.connected(c.connected);
        for (const char byte : c.heard) refusal.heard(static_cast<std::uint8_t>(byte));
        if (c.served) refusal.served();
        EXPECT_EQ(refusal.reason(c.arrived), c.reason) << c.what;
    }
}

// After the close the rest of the socket is read while it may still be a refusal: the read
// stops at the first byte that rules it out, however much follows.
TEST(RefusalText, TheFirstByteThatIsNoTextEndsThePossibility) {
    pc::RefusalText refusal;
    refusal.connected(0);
    EXPECT_TRUE(refusal.possible());
    for (const char byte : std::string("Port already in use\r\n")) {
        refusal.heard(static_cast<std::uint8_t>(byte));
    }
    EXPECT_TRUE(refusal.possible());
    refusal.heard(0x00);
    EXPECT_FALSE(refusal.possible());
    for (const char byte : std::string("more text")) refusal.heard(static_cast<std::uint8_t>(byte));
    EXPECT_FALSE(refusal.possible()) << "once ruled out, text does not make it one again";
    EXPECT_EQ(refusal.reason(20 * ms), "");
}

}  // namespace
