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
    "  --bad-digits=REPLY    identity, frequency or count replies carry an invalid\n"
    "                        packed-decimal byte\n"
    "  --bad-from=N          ... from memory N on (default 0)\n"
    "  --bad-times=N         ... in the first N such replies only (default all)\n";

namespace {

using instruments::MardockReply;
using instruments::MardockSettings;

std::optional<std::uint8_t> parse_address(std::string text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0xB0 || value > 0xBF) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::optional<MardockReply> parse_reply(const std::string& text, bool identity_allowed) {
    if (text == "frequency") return MardockReply::frequency;
    if (text == "count") return MardockReply::count;
    if (identity_allowed && text == "identity") return MardockReply::identity;
    return std::nullopt;
}

bool read_table(const Options& options, MardockSettings& s, std::string& error) {
    const auto file = options.value("memory-file");
    if (file && options.value("memories")) {
        error = "--memories and --memory-file exclude each other";
        return false;
    }
    if (!file) {
        const long n = options.number("memories", 40, error);
        if (!error.empty()) return false;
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
    const long rate = options.number("rate", 9600, error);
    if (!error.empty()) return false;
    if (rate != 9600 && rate != 4800 && rate != 2400 && rate != 1200 && rate != 300) {
        error = "--rate must be 9600, 4800, 2400, 1200 or 300";
        return false;
    }
    s.bits_per_second = static_cast<std::uint32_t>(rate);
    return true;
}

bool read_faults(const Options& options, MardockSettings& s, std::string& error) {
    const long refuse_at = options.number("refuse-at", -1, error);
    const long from = options.number("bad-from", 0, error);
    const long times = options.number("bad-times", -1, error);
    if (!error.empty()) return false;
    if (refuse_at < -1 || refuse_at > 9999 || from < 0 || from > 9999 || times < -1) {
        error = "--refuse-at and --bad-from take a memory 0 to 9999, --bad-times a count";
        return false;
    }
    if (refuse_at >= 0) s.refuse_at = static_cast<std::uint16_t>(refuse_at);
    if (const auto text = options.value("refuse-zero")) {
        s.refuse_zero = parse_reply(*text, false);
        if (!s.refuse_zero) {
            error = "--refuse-zero takes frequency or count";
            return false;
        }
    }
    if (const auto text = options.value("bad-digits")) {
        const auto kind = parse_reply(*text, true);
        if (!kind) {
            error = "--bad-digits takes identity, frequency or count";
            return false;
        }
        auto& fault = s.bad_digits[static_cast<std::size_t>(*kind)];
        fault.active = true;
        fault.from_memory = static_cast<std::uint16_t>(from);
        if (times >= 0) fault.times = static_cast<std::uint32_t>(times);
    }
    if (const auto text = options.value("identity")) s.identity = *text;
    if (options.value("two-digit-identity")) {
        error = "--two-digit-identity takes no value";
        return false;
    }
    if (options.flag("two-digit-identity")) s.identity_digit_bytes = 2;
    return true;
}

}  // namespace

std::unique_ptr<instruments::Instrument> make_mardock(const Options& options, std::string& error) {
    MardockSettings settings;
    if (!read_line_settings(options, settings, error) || !read_table(options, settings, error) ||
        !read_faults(options, settings, error)) {
        return nullptr;
    }
    return std::make_unique<instruments::Mardock>(std::move(settings));
}

}  // namespace sim
