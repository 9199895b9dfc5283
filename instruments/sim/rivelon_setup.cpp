// halvern-sim rivelon: the memory sweeper with content and faults from the command line.
#include <charconv>
#include <string_view>

#include "instruments/rivelon.hpp"
#include "instruments/sim/setup.hpp"

namespace sim {

// setup.hpp declares this name extern, which gives it external linkage; a const at namespace scope
// is otherwise private to its own file.
const std::string_view rivelon_usage =
    "  --banks=n0,n1,...,n9        used memories in banks 00 to 09 (0 to 100 each)\n"
    "                              (default 24,9,0,100,3,0,0,41,1,12)\n"
    "  --memories-per-bank=N       the same number of used memories in every bank\n"
    "  --log-entries=N             used log entries, 0 to 1919 (default 150)\n"
    "                              (--seed also picks the values of the content)\n"
    "  --identity=RVN              the identification letters\n"
    "  --identity-digits=DDDDDD    the identification digits (default 204117)\n"
    "  --faults=F,F,...            faults of the instrument's replies, each KIND:TARGET[:TIMES]\n"
    "                              KIND short, long, space, lower, identity, silent, or\n"
    "                              delay=READS; TARGET ID, a code (MF) or a code and number\n"
    "                              (MH03005), * for every reply; TIMES how many replies it\n"
    "                              spoils (default all)\n";

namespace {

using instruments::RivelonFault;

// Takes plain decimal digits only. from_chars accepts no sign for an unsigned type and no leading
// space, and comparing end with the end of the text refuses leftovers, so "-3" and "12x" both
// fail. A number too large for unsigned long comes back as an error code instead of wrapping.
bool to_number(std::string_view text, unsigned long& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Reads one number per pass and cuts it off the front of text. On failure the banks already read
// stay overwritten in used, so the caller must go by error and discard the array.
bool parse_banks(std::string_view text, std::array<std::size_t, 10>& used, std::string& error) {
    for (std::size_t b = 0; b < used.size(); ++b) {
        const auto comma = text.find(',');
        unsigned long n = 0;
        // The last comparison ties the commas to the position: banks 00 to 08 need one after the
        // number and bank 09 must have none. "1,2" fails at b = 1, where true meets a missing
        // comma, and an eleventh number fails at b = 9.
        if (!to_number(text.substr(0, comma), n) || n > instruments::rivelon_bank_size ||
            (b + 1 < used.size()) == (comma == std::string_view::npos)) {
            error = "--banks takes ten numbers from 0 to 100, separated by commas";
            return false;
        }
        used[b] = n;
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return true;
}

bool parse_kind(std::string_view kind, RivelonFault& fault) {
    using Kind = RivelonFault::Kind;
    constexpr std::array<std::pair<std::string_view, Kind>, 6> names{{
        {"short", Kind::short_reply},
        {"long", Kind::long_reply},
        {"space", Kind::space},
        {"lower", Kind::lower_case},
        {"identity", Kind::identity},
        {"silent", Kind::silent},
    }};
    for (const auto& [name, k] : names) {
        if (kind == name) {
            fault.kind = k;
            return true;
        }
    }
    // The order of the tests matters: substr(6) throws on a text shorter than six characters, and
    // starts_with has ruled that out by then. A bare "delay=" leaves an empty number, which
    // to_number refuses.
    unsigned long reads = 0;
    if (!kind.starts_with("delay=") || !to_number(kind.substr(6), reads)) return false;
    fault.kind = Kind::delay;
    fault.delay_reads = static_cast<std::uint32_t>(reads);
    return true;
}

// KIND:TARGET[:TIMES]
bool parse_fault(std::string_view text, RivelonFault& fault) {
    // Splits at the first two colons. "short:MH03005:2" gives the kind "short", the target
    // "MH03005" and the times "2".
    const auto first = text.find(':');
    if (first == std::string_view::npos || !parse_kind(text.substr(0, first), fault)) return false;
    std::string_view rest = text.substr(first + 1);
    const auto second = rest.find(':');
    const std::string_view target = rest.substr(0, second);
    // An empty target is an error rather than a wildcard, so a fault meant for every reply has to
    // be written "short:*".
    if (target.empty()) return false;
    fault.target = target == "*" ? "" : std::string(target);
    // Without TIMES the count keeps the value RivelonFault starts with. A colon with nothing after
    // it is different: the empty number is refused below.
    if (second == std::string_view::npos) return true;
    unsigned long times = 0;
    if (!to_number(rest.substr(second + 1), times)) return false;
    fault.times = static_cast<std::uint32_t>(times);
    return true;
}

// Appends the faults in the order given and stops at the first bad item, quoting it in the
// message. A comma at the end is accepted, because the rest is then empty and the loop ends; an
// empty item before another one is refused.
bool parse_faults(std::string_view text, std::vector<RivelonFault>& faults, std::string& error) {
    while (!text.empty()) {
        const auto comma = text.find(',');
        RivelonFault fault{};
        if (!parse_fault(text.substr(0, comma), fault)) {
            error = "--faults: cannot read \"" + std::string(text.substr(0, comma)) + "\"";
            return false;
        }
        faults.push_back(fault);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return true;
}

// True for an empty text as well, so the caller checks the length first.
bool all_digits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Later options override earlier sources: the built-in list, then one number for every bank, then
// the list of --banks. Problems do not stop the reading; they are left in error, which decides the
// result once at the end.
bool read_content(const Options& options, std::array<std::size_t, 10>& used, long& log, long& seed,
                  std::string& error) {
    used = {24, 9, 0, 100, 3, 0, 0, 41, 1, 12};
    // -1 marks the option as absent, which leaves 0 free as a real value that empties every bank.
    const long per_bank = options.number("memories-per-bank", -1, error);
    if (per_bank > static_cast<long>(instruments::rivelon_bank_size)) {
        error = "--memories-per-bank takes 0 to 100";
    }
    if (per_bank >= 0) used.fill(static_cast<std::size_t>(per_bank));
    if (const auto banks = options.value("banks")) parse_banks(*banks, used, error);
    log = options.number("log-entries", 150, error);
    if (log < 0 || log > static_cast<long>(instruments::rivelon_log_size)) {
        error = "--log-entries takes 0 to 1919";
    }
    seed = options.number("seed", 1, error);  // the simulator's seed of the line faults too
    return error.empty();
}

}  // namespace

std::unique_ptr<instruments::Instrument> make_rivelon(const Options& options, std::string& error) {
    std::array<std::size_t, 10> used{};
    long log = 0;
    long seed = 0;
    if (!read_content(options, used, log, seed, error)) return nullptr;
    // The casts cannot change the values' meaning for log, since read_content has already limited
    // it to the size of the log. Generating comes first because the identity options below replace
    // fields of the finished content.
    auto content = instruments::RivelonContent::generated(used, static_cast<std::size_t>(log),
                                                          static_cast<std::uint32_t>(seed));
    if (const auto identity = options.value("identity")) {
        if (identity->size() != 3) error = "--identity takes three letters";
        content.identity = *identity;
    }
    if (const auto digits = options.value("identity-digits")) {
        if (digits->size() != 6 || !all_digits(*digits))
            error = "--identity-digits takes six digits";
        content.identity_digits = *digits;
    }
    std::vector<RivelonFault> faults;
    if (const auto list = options.value("faults")) parse_faults(*list, faults, error);
    // The one gate for the three options above. Content with a wrong identity may exist up to
    // here, but no instrument is built from it.
    if (!error.empty()) return nullptr;
    return std::make_unique<instruments::Rivelon>(std::move(content), std::move(faults));
}

}  // namespace sim
