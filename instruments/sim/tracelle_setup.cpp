// halvern-sim tracelle: the recorder's table, identity, current frequency and reply faults.
#include <charconv>
#include <string_view>

#include "instruments/sim/setup.hpp"
#include "instruments/tracelle.hpp"
#include "instruments/tracelle_table.hpp"

namespace sim {

const std::string_view tracelle_usage =
    "  --memories=N          a generated table of N memories, 0 to 10000 (default 100)\n"
    "  --memory-file=FILE    the table from FILE, one \"frequency_hz,count\" per line\n"
    "  --identity=TEXT       identifies with the three characters TEXT instead of TRL\n"
    "  --identity-digits=DDDD  the two digit bytes of the identification (default 2001)\n"
    "  --log-sequence=F,...  current frequencies in Hz, one per request, the last repeating\n"
    "                        (default: a few channels in turn, a new one every 1.5 s)\n"
    "  --log-cycle=N         each frequency of --log-sequence for N requests, the sequence\n"
    "                        over and over\n"
    "  --refuse-at=N         answers NG to memory N and every memory after it\n"
    "  --refuse-zero[=N]     answers NG to memory 0000 (its first N requests only)\n"
    "  --refuse-current[=N]  answers NG to the current frequency (the first N requests only)\n"
    "  --bad-digits=R[:N],...  replies of kind R (identity, frequency, count, current) carry\n"
    "                        an invalid packed-decimal byte (the first N only)\n"
    "  --slow-reply=R:READS  replies of kind R start READS status reads (2 us each) later\n";

namespace {

using instruments::TracelleReply;
using instruments::TracelleSettings;

// Succeeds only if the whole text is one number that fits the type; an empty text fails. Signed
// types accept a minus sign, so callers using int or long test for negative values themselves,
// while unsigned types refuse the sign here.
template <class Number>
std::optional<Number> parse(std::string_view text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<TracelleReply> parse_reply(std::string_view text) {
    if (text == "identity") return TracelleReply::identification;
    if (text == "frequency") return TracelleReply::frequency;
    if (text == "count") return TracelleReply::count;
    if (text == "current") return TracelleReply::current;
    return std::nullopt;
}

// "a,b,c" one item at a time; false as soon as one is refused.
template <class Item>
bool each_item(std::string_view list, Item item) {
    // An empty list calls item not once and still returns true, so a caller that needs at least
    // one item must check for it. "a," counts as one item, but ",a" passes an empty item first.
    while (!list.empty()) {
        const auto comma = list.find(',');
        if (!item(list.substr(0, comma))) return false;
        // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing away
        // and the last item would be read for ever.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

bool read_table(const Options& options, TracelleSettings& s, std::string& error) {
    const auto file = options.value("memory-file");
    // flag serves here to ask whether --memories was given at all. The conflict is settled before
    // the file is read.
    if (file && options.flag("memories")) {
        error = "--memories and --memory-file exclude each other";
        return false;
    }
    if (file) {
        auto table = instruments::read_tracelle_memories(*file, error);
        if (!table) return false;
        s.memories = std::move(*table);
        return true;
    }
    const long n = options.number("memories", 100, error);
    if (!error.empty()) return false;
    // A request carries the memory number as four decimal digits, so 0000 to 9999 are the 10000
    // memories that can be asked for.
    if (n < 0 || n > static_cast<long>(TracelleSettings::max_memories)) {
        error = "--memories must be 0 to 10000";
        return false;
    }
    s.memories = instruments::tracelle_memories(static_cast<std::size_t>(n));
    return true;
}

bool read_identity(const Options& options, TracelleSettings& s, std::string& error) {
    if (const auto text = options.value("identity")) {
        if (text->size() != 3) {
            error = "--identity takes three characters";
            return false;
        }
        s.identity = *text;
    }
    if (const auto text = options.value("identity-digits")) {
        // The length test and the unsigned parse work together: four characters without a sign
        // must be four digits, and leading zeros are kept as digits.
        const auto digits = text->size() == 4 ? parse<unsigned>(*text) : std::nullopt;
        if (!digits) {
            error = "--identity-digits takes four decimal digits";
            return false;
        }
        // Packs two decimal digits into each byte, the higher one in the upper four bits. "1234"
        // gives 1 << 4 | 2 = 0x12 and 3 << 4 | 4 = 0x34.
        s.identity_digits = {static_cast<std::uint8_t>((*digits / 1000) << 4 | *digits / 100 % 10),
                             static_cast<std::uint8_t>((*digits / 10 % 10) << 4 | *digits % 10)};
    }
    return true;
}

bool read_log_sequence(const Options& options, TracelleSettings& s, std::string& error) {
    s.log_cycle = options.number("log-cycle", 0, error);
    if (!error.empty()) return false;
    const auto text = options.value("log-sequence");
    // A cycle length has a meaning only for a given sequence, so it is refused alone. 0 means no
    // cycling, and then the last frequency repeats.
    if (s.log_cycle < 0 || (s.log_cycle > 0 && !text)) {
        error = "--log-cycle takes a number of requests, with --log-sequence";
        return false;
    }
    if (!text) return true;
    const bool ok = each_item(*text, [&](std::string_view item) {
        const auto hz = parse<std::uint64_t>(item);
        // The limit is ten decimal digits, more than 32 bits can hold, hence the 64-bit parse.
        if (!hz || *hz > 9'999'999'999) return false;
        s.log_sequence.push_back(*hz);
        return true;
    });
    // The second test catches "--log-sequence=" with nothing after it, which each_item accepts
    // without a single call.
    if (!ok || s.log_sequence.empty()) {
        error = "--log-sequence takes frequencies in Hz (at most 9999999999), comma-separated";
        return false;
    }
    return true;
}

// A fault given as "--name" (every time) or "--name=N" (the first N times).
bool read_times(const Options& options, std::string_view name, int& target, std::string& error) {
    // When the option is absent, target keeps the default it has in the settings.
    if (!options.flag(name)) return true;
    // Set first for the bare form and replaced below if a number follows. "--refuse-zero=0"
    // therefore ends with a count of 0, which refuses no request.
    target = TracelleSettings::always;
    if (const auto text = options.value(name)) {
        const auto times = parse<int>(*text);
        if (!times || *times < 0) {
            error = "--" + std::string(name) + " takes a number of requests";
            return false;
        }
        target = *times;
    }
    return true;
}

bool read_refusals(const Options& options, TracelleSettings& s, std::string& error) {
    // -1 stands for an absent option and leaves refuse_from unset, so memory 0 remains a valid
    // starting point for the refusals.
    const long refuse_at = options.number("refuse-at", -1, error);
    if (!error.empty()) return false;
    if (refuse_at < -1 || refuse_at > 9999) {
        error = "--refuse-at takes a memory 0 to 9999";
        return false;
    }
    if (refuse_at >= 0) s.refuse_from = static_cast<int>(refuse_at);
    return read_times(options, "refuse-zero", s.refuse_zero, error) &&
           read_times(options, "refuse-current", s.refuse_current, error);
}

// "kind[:number]" items; `apply` gets the kind and the number (fallback when absent).
template <class Apply>
bool read_kinds(const Options& options, std::string_view name, bool number_needed,
                std::string& error, Apply apply) {
    const auto text = options.value(name);
    if (!text) return true;
    // apply runs while the list is being read, so the items before a bad one have already changed
    // the settings. The caller has to discard them when this returns false.
    const bool ok = each_item(*text, [&](std::string_view item) {
        const auto colon = item.find(':');
        const auto kind = parse_reply(item.substr(0, colon));
        if (!kind) return false;
        // A kind without a number is passed on as -1, which cannot be confused with a typed number
        // because those must be 0 or more. Where a number is required, the bare kind is refused.
        if (colon == std::string_view::npos) return !number_needed && apply(*kind, -1L);
        const auto n = parse<long>(item.substr(colon + 1));
        // The upper limit also protects the callers' casts: 100,000,000 fits both int and a 32-bit
        // unsigned number.
        return n && *n >= 0 && *n <= 100'000'000 && apply(*kind, *n);
    });
    if (!ok) {
        error = "--" + std::string(name) + " takes identity, frequency, count or current" +
                (number_needed ? ":READS" : "[:N]") + ", comma-separated";
    }
    return ok;
}

// Both options fill arrays indexed by the kind of reply. "--bad-digits=count:2,current" sets the
// entry for count to 2 and the one for current to always. If a kind is named twice, the later item
// wins.
bool read_reply_faults(const Options& options, TracelleSettings& s, std::string& error) {
    const auto index = [](TracelleReply kind) { return static_cast<std::size_t>(kind); };
    return read_kinds(options, "bad-digits", false, error,
                      [&](TracelleReply kind, long times) {
                          s.bad_digits[index(kind)] =
                              times < 0 ? TracelleSettings::always : static_cast<int>(times);
                          return true;
                      }) &&
           read_kinds(options, "slow-reply", true, error, [&](TracelleReply kind, long reads) {
               s.reply_delay[index(kind)] = static_cast<std::uint32_t>(reads);
               return true;
           });
}

}  // namespace

std::unique_ptr<instruments::Instrument> make_tracelle(const Options& options, std::string& error) {
    TracelleSettings settings;
    // The chain stops at the first reader that fails, so error holds that reader's message and the
    // half-filled settings are dropped. The readers write to different fields.
    if (!read_table(options, settings, error) || !read_identity(options, settings, error) ||
        !read_log_sequence(options, settings, error) || !read_refusals(options, settings, error) ||
        !read_reply_faults(options, settings, error)) {
        return nullptr;
    }
    return std::make_unique<instruments::Tracelle>(std::move(settings));
}

}  // namespace sim
