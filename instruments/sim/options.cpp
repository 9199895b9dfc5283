// Command-line options of halvern-sim: "--name=value", "--name value" or "--flag".
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "instruments/sim/setup.hpp"
#include "platform/uart/uart8250.hpp"
#include "settings/choices.hpp"

namespace sim {
namespace {

// A bare "--" and words with a single dash are not options; unless taken as a value, they end up
// among the stray arguments.
bool is_option(std::string_view arg) {
    return arg.size() > 2 && arg.substr(0, 2) == "--";
}

// Names may be asked for with or without their dashes.
std::string_view bare(std::string_view name) {
    return name.substr(0, 2) == "--" ? name.substr(2) : name;
}

}  // namespace

// Splits the arguments once, without knowing which options exist. "--rate 2400 --quiet" gives rate
// with the value "2400" and quiet with none.
Options::Options(std::vector<std::string> args) : args_(std::move(args)) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        std::string_view arg = args_[i];
        if (!is_option(arg)) {
            stray_.push_back(args_[i]);
            continue;
        }
        arg.remove_prefix(2);
        Given given;
        // Only the first "=" separates, so a value may contain more of them. "--name=" gives an
        // empty value, which is not the same as no value.
        if (auto eq = arg.find('='); eq != std::string_view::npos) {
            given = {std::string(arg.substr(0, eq)), std::string(arg.substr(eq + 1))};
        } else if (i + 1 < args_.size() && args_[i + 1].substr(0, 2) != "--") {
            // Advancing i consumes the value, so it is not seen again as a stray argument. A
            // single dash is allowed, which lets "-1" be a value.
            given = {std::string(arg), args_[++i]};
        } else {
            given = {std::string(arg), std::nullopt};
        }
        given_.push_back(std::move(given));
    }
}

// The last of several is the one that counts, as with most programs.
const Options::Given* Options::find(std::string_view name) const {
    name = bare(name);
    // Every name looked up is noted, whether given or not, so that asked() can later tell which
    // options some reader knows.
    if (!asked(name)) asked_.emplace_back(name);
    auto it = std::find_if(given_.rbegin(), given_.rend(),
                           [name](const Given& g) { return g.name == name; });
    return it == given_.rend() ? nullptr : &*it;
}

// No value and not given look the same here; flag() tells them apart.
std::optional<std::string> Options::value(std::string_view name) const {
    const Given* given = find(name);
    return given ? given->value : std::nullopt;
}

std::uint32_t Options::data_rate(std::string& error) const {
    constexpr std::uint32_t fallback = 9600;
    const long asked = number("rate", fallback, error);
    if (!error.empty()) return fallback;
    std::string offered;
    for (const halvern::RateEntry& entry : halvern::rates) {
        // The rates on offer are derived from the UART's clock and divisors, so the option takes
        // only rates in that table.
        const std::uint32_t bps = pc::uart_clock_bps / entry.divisor;
        if (asked == static_cast<long>(bps)) return bps;
        // The list for the message grows during the search and is complete only when nothing
        // matched, the one case that uses it. The last entry is recognised by its address and gets
        // " or ".
        offered += (offered.empty()                    ? ""
                    : &entry == &halvern::rates.back() ? " or "
                                                       : ", ") +
                   std::to_string(bps);
    }
    error = "--rate must be " + offered;
    return fallback;
}

bool Options::flag(std::string_view name) const {
    return find(name) != nullptr;
}

long Options::number(std::string_view name, long fallback, std::string& error) const {
    const Given* given = find(name);
    if (!given) return fallback;
    std::string option = "--" + std::string(bare(name));
    if (!given->value || given->value->empty()) {
        error = option + " needs a number";
        return fallback;
    }
    const std::string& text = *given->value;
    // Only "0x" selects base 16; a leading zero stays decimal, so "010" is 10.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older value would look
    // like a range error.
    errno = 0;
    long result = std::strtol(digits, &end, hex ? 16 : 10);
    // strtol itself skips leading blanks and takes a sign, even after the removed "0x". Both are
    // refused here, so " 5" and "0x-5" are not numbers, while "-5" is.
    bool junk = end == digits || *end != '\0' ||
                std::isspace(static_cast<unsigned char>(*digits)) ||
                (hex && (*digits == '-' || *digits == '+'));
    if (junk || errno == ERANGE) {
        error = option + ": \"" + text + "\" is not a number";
        return fallback;
    }
    return result;
}

std::vector<std::string> Options::names() const {
    std::vector<std::string> result;
    for (const Given& g : given_) result.push_back(g.name);
    return result;
}

bool Options::asked(std::string_view name) const {
    name = bare(name);
    return std::find(asked_.begin(), asked_.end(), name) != asked_.end();
}

}  // namespace sim
