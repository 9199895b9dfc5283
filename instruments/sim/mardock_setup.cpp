/*
 * Turns the command-line options of one instrument into a MardockSettings object and builds the
 * instrument from it. Address and rate are read first, then the memory table, generated or parsed
 * from a file, then the refusals and spoiled replies. Each reader fills its part of the same
 * object, and the first bad value stops the chain with a message, so nothing is built from
 * half-read settings. The error string must be empty at the start, because the number and rate
 * lookups report failure only through it.
 */
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include "instruments/mardock.hpp"
#include "instruments/mardock_table.hpp"
#include "instruments/sim/setup.hpp"

namespace sim {

const std::string_view mardock_usage =
    "  --address=B7          the unit's bus address, B0 to BF (default B0)\n"
    "  --rate=2400           its data rate: 9600, 4800, 2400, 1200 or 300 (default 9600)\n"
    "  --memories=N          a generated table of N memories, 0 to 10000 (default 40)\n"
    "  --memory-file=FILE    the table from FILE, one \"frequency_hz,count\" per line\n"
    "  --refuse-at=N         answers NG to both requests of memory N\n"
    "  --refuse-zero=REQ     answers NG to memory 0000's frequency or count request\n"
    "  --identity=TEXT       identifies with TEXT instead of MDK\n"
    "  --two-digit-identity  only two digit bytes in the identification reply\n"
    "  --bad-digits=R[:N],...  replies of kind R (identity, frequency, count) carry an\n"
    "                        invalid packed-decimal byte (the first N only)\n"
    "  --bad-from=M          memory replies are spoiled from memory M on (default 0)\n";

namespace {

using instruments::MardockReply;
using instruments::MardockSettings;

std::optional<std::uint8_t> parse_address(std::string text) {
    // std::from_chars does not take a "0x" prefix even in base 16, so it is removed first: "0xB7"
    // and "B7" both give 183.
    if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The end pointer is compared as well, because from_chars succeeds on a valid beginning: "B7h"
    // would otherwise pass as B7.
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0xB0 || value > 0xBF) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

// Shared by two options: --bad-digits may name the identity reply, --refuse-zero may not, and
// identity_allowed tells them apart.
std::optional<MardockReply> parse_reply(const std::string& text, bool identity_allowed) {
    if (text == "frequency") return MardockReply::frequency;
    if (text == "count") return MardockReply::count;
    if (identity_allowed && text == "identity") return MardockReply::identity;
    return std::nullopt;
}

bool read_table(const Options& options, MardockSettings& s, std::string& error) {
    const auto file = options.value("memory-file");
    // Checked before either source is read, so neither option silently wins over the other.
    if (file && options.value("memories")) {
        error = "--memories and --memory-file exclude each other";
        return false;
    }
    if (!file) {
        const long n = options.number("memories", 40, error);
        if (!error.empty()) return false;
        // The range is tested while the number is still signed; a negative one would become a huge
        // size in the cast below. 0 is allowed and asks for an empty table.
        if (n < 0 || n > static_cast<long>(instruments::mardock_capacity)) {
            error = "--memories must be 0 to 10000";
            return false;
        }
        s.memories = instruments::generated_memories(static_cast<std::size_t>(n));
        return true;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        error = "cannot read the memory file " + *file;
        return false;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    auto table = instruments::parse_memories(text, error);
    if (!table) {
        // The parser's message does not have to name the file, so its name is put in front here.
        error = *file + ": " + error;
        return false;
    }
    s.memories = std::move(*table);
    return true;
}

bool read_line_settings(const Options& options, MardockSettings& s, std::string& error) {
    if (const auto text = options.value("address")) {
        const auto address = parse_address(*text);
        if (!address) {
            error = "--address must be B0 to BF";
            return false;
        }
        s.address = *address;
    }
    // A bad rate still returns a usable fallback, so only the error string tells whether the
    // option was accepted.
    s.bits_per_second = options.data_rate(error);
    if (!error.empty()) return false;
    return true;
}

// --bad-digits=R[:N],...: replies of kind R carry an invalid packed-decimal byte, the first N
// only; memory replies from memory --bad-from on.
bool read_bad_digits(const Options& options, MardockSettings& s, std::string& error) {
    const long from = options.number("bad-from", 0, error);
    if (!error.empty()) return false;
    const auto list = options.value("bad-digits");
    // value() gives nothing both for an absent option and for one without a value. flag()
    // separates the two, so a bare --bad-digits is refused while leaving it out is fine.
    if (from < 0 || from > 9999 || (!list && options.flag("bad-digits"))) {
        error = "--bad-digits takes R[:N],... and --bad-from a memory 0 to 9999";
        return false;
    }
    // The views used in the loop point into this string, so it must outlive them.
    const std::string text = list.value_or("");
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::string_view item = rest.substr(0, rest.find(','));
        // Skips the item and its comma; the minimum covers the last item, which has none. With
        // "identity,count:3" the first round removes 9 characters and leaves "count:3", the second
        // removes all 7 and ends the loop.
        rest.remove_prefix(std::min(rest.size(), item.size() + 1));
        const std::string_view kind_text = item.substr(0, item.find(':'));
        const auto kind = parse_reply(std::string(kind_text), true);
        unsigned times = 0;
        // The kind is shorter than the item only if a colon was found, so this tells "count" from
        // "count:3".
        const bool counted = kind_text.size() < item.size();
        const char* first = item.data() + kind_text.size() + 1;
        const char* last = item.data() + item.size();
        // "count:" needs the separate test for an empty number: from_chars then stops where it
        // began, which is also the end, and the first comparison would let it pass.
        if (!kind || (counted && std::from_chars(first, last, times).ptr != last) ||
            (counted && first == last)) {
            error = "--bad-digits takes identity, frequency or count, each with :N if wanted";
            return false;
        }
        auto& fault = s.bad_digits[static_cast<std::size_t>(*kind)];
        fault.active = true;
        fault.from_memory = static_cast<std::uint16_t>(from);
        // Without a number the field keeps its default.
        if (counted) fault.times = times;
    }
    return true;
}

bool read_faults(const Options& options, MardockSettings& s, std::string& error) {
    // -1 stands for an option that was not given, and then refuse_at is left untouched below.
    const long refuse_at = options.number("refuse-at", -1, error);
    if (!error.empty()) return false;
    if (refuse_at < -1 || refuse_at > 9999) {
        error = "--refuse-at takes a memory 0 to 9999";
        return false;
    }
    if (refuse_at >= 0) s.refuse_at = static_cast<std::uint16_t>(refuse_at);
    if (options.flag("refuse-zero")) {
        // A missing value becomes an empty text, which parse_reply turns down, so a bare
        // --refuse-zero ends in the same message as a wrong word.
        s.refuse_zero = parse_reply(options.value("refuse-zero").value_or(""), false);
        if (!s.refuse_zero) {
            error = "--refuse-zero takes frequency or count";
            return false;
        }
    }
    if (options.flag("identity")) {
        s.identity = options.value("identity").value_or("");
        if (s.identity.empty() || s.identity.size() > 20) {
            error = "--identity takes a text of 1 to 20 characters";
            return false;
        }
    }
    // Options takes a following word as the value of any option, even of one meant as a flag.
    // Refusing a value here keeps such a word from vanishing unnoticed.
    if (options.value("two-digit-identity")) {
        error = "--two-digit-identity takes no value";
        return false;
    }
    if (options.flag("two-digit-identity")) s.identity_digit_bytes = 2;
    return read_bad_digits(options, s, error);
}

}  // namespace

std::unique_ptr<instruments::Instrument> make_mardock(const Options& options, std::string& error) {
    MardockSettings settings;
    if (!read_line_settings(options, settings, error) || !read_table(options, settings, error) ||
        !read_faults(options, settings, error)) {
        return nullptr;
    }
    // The settings are moved because they may carry a table of thousands of memories.
    return std::make_unique<instruments::Mardock>(std::move(settings));
}

}  // namespace sim
