/*
 * Models the instrument's side of the remote-control dialogue. Bytes gather in line_ until a CR;
 * then answer asks rivelon_reply for the correct reply, lets spoil alter it and sends what is
 * left. rivelon_reply depends only on the content and the line, while the fault counters live in
 * the Rivelon object. An empty string means "no reply" all the way through, from the field
 * formatters up to spoil.
 */
#include "instruments/rivelon.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace instruments {

namespace {

// The remainders keep the text at 4 + 1 + 6 characters whatever the value: 155,250,000 Hz becomes
// "0155.250000".
std::string format_frequency(std::uint64_t hz) {
    char text[16];
    std::snprintf(text, sizeof text, "%04llu.%06llu",
                  static_cast<unsigned long long>(hz / 1'000'000 % 10'000),
                  static_cast<unsigned long long>(hz % 1'000'000));
    return text;
}

std::string format_stamp(const RivelonStamp& s) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u,%u,%02u-%02u-%04u", s.hour % 100u,
                  s.minute % 100u, s.second % 100u, weekday(s.day, s.month, s.year), s.month % 100u,
                  s.day % 100u, s.year % 10'000u);
    return text;
}

std::string format_fix(const RivelonFix& f) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u.%02u%c,%03u:%02u.%02u%c", f.latitude % 100u,
                  f.latitude_minutes % 100u, f.latitude_hundredths % 100u, f.north_south,
                  f.longitude % 1000u, f.longitude_minutes % 100u, f.longitude_hundredths % 100u,
                  f.east_west);
    return text;
}

// width is a minimum, not a limit, so callers first reduce the value to the digits the field has:
// 42 at width 5 gives "00042".
std::string format_number(unsigned value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", width, value);
    return text;
}

// A record past the used ones: every field zero.
constexpr RivelonStamp no_stamp{0, 0, 0, 0, 0, 0};
constexpr RivelonFix no_fix{0, 0, 0, 'N', 0, 0, 0, 'E'};

std::string memory_field(const RivelonMemory& m, char code) {
    switch (code) {
        case 'F':
            return format_frequency(m.frequency_hz);
        case 'H':
            return format_number(m.hits % 100'000, 5);
        case 'S':
            return format_number(m.strength % 100u, 2);
        case 'L':
            return format_number(m.level % 10u, 1);
        case 'T':
            return format_stamp(m.found);
        case 'C':
            return format_fix(m.where);
        default:
            return {};
    }
}

std::string log_field(const RivelonLogEntry& e, char code) {
    switch (code) {
        case 'F':
            return format_frequency(e.frequency_hz);
        case 'S':
            return format_number(e.strength % 100u, 2);
        case 'T':
            return format_stamp(e.when);
        case 'C':
            return format_fix(e.where);
        default:
            return {};
    }
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Expects digits only; query_field checks that first and passes five of them, so the value stays
// within 99,999.
unsigned number_of(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

// The reply's data for a query "XYnnnnn?", "" when the instrument has no such query or record.
std::string query_field(const RivelonContent& content, std::string_view line) {
    // The length is tested first, which makes the fixed positions read here and below valid.
    if (line.size() != 8 || line[7] != '?' || !all_digits(line.substr(2, 5))) return {};
    const char kind = line[0];
    const char code = line[1];
    const unsigned number = number_of(line.substr(2, 5));
    if (kind == 'M') {
        // The five digits are two of bank and three of memory: 03005 is bank 3, memory 5.
        const unsigned bank = number / 1000;
        const unsigned memory = number % 1000;
        if (bank >= rivelon_banks || memory >= rivelon_bank_size) return {};
        const auto& memories = content.banks[bank];
        RivelonMemory unused{0, 0, 0, 0, no_stamp, no_fix};
        return memory_field(memory < memories.size() ? memories[memory] : unused, code);
    }
    if (kind == 'L') {
        if (number >= rivelon_log_size) return {};
        RivelonLogEntry unused{0, 0, no_stamp, no_fix};
        return log_field(number < content.log.size() ? content.log[number] : unused, code);
    }
    return {};
}

}  // namespace

// Counts the days that years and months shift the weekday, modulo 7. January and February belong
// to the year before, so that a leap day counts only from March on. For 1 January 2000: 1999 + 499
// - 19 + 4 + 0 + 1 = 2484, and 2484 % 7 = 6, a Saturday. A month outside 1 to 12, as in no_stamp,
// gives 0 and never reaches the offset table.
std::uint8_t weekday(unsigned day, unsigned month, unsigned year) {
    if (month < 1 || month > 12) return 0;
    static constexpr std::array<unsigned, 12> offset{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return static_cast<std::uint8_t>(
        (year + year / 4 - year / 100 + year / 400 + offset[month - 1] + day) % 7);
}

std::string rivelon_reply(const RivelonContent& content, std::string_view line) {
    if (line == "ID?") return "ID" + content.identity + content.identity_digits + "\r";
    const std::string field = query_field(content, line);
    if (field.empty()) return {};
    return std::string(line.substr(0, 2)) + field + "\r";
}

// spoiled_by_ takes its size from the member faults_, so faults_ must stay declared before it in
// the class; the parameter has been moved from by then.
Rivelon::Rivelon(RivelonContent content, std::vector<RivelonFault> faults)
    : content_(std::move(content)), faults_(std::move(faults)), spoiled_by_(faults_.size(), 0) {}

void Rivelon::line_changed(const pc::LineParams& params) {
    // A rate of 0 is a line whose rate nobody knows (a pseudo-terminal before it is set).
    wrong_rate_ = params.bits_per_second != 0 && params.bits_per_second != rivelon_bits_per_second;
}

void Rivelon::receive(std::uint8_t byte, Output& out) {
    if (wrong_rate_) return;
    if (byte == '\r') {
        if (!overlong_) answer(out);
        line_.clear();
        overlong_ = false;
        return;
    }
    if (byte == '\n' || byte == 0) return;  // a terminal's line feed, a break
    // The longest command has 8 characters. From the 32nd on nothing is stored, and the flag keeps
    // the first 31 from being answered as if they were the whole line.
    if (line_.size() >= 31) {
        overlong_ = true;
        return;
    }
    line_.push_back(static_cast<char>(byte));
}

void Rivelon::answer(Output& out) {
    std::string reply = rivelon_reply(content_, line_);
    if (reply.empty()) return;
    // Counted before the faults act, so a command whose reply is silenced still counts as
    // understood.
    ++commands_;
    std::uint32_t delay = 0;
    reply = spoil(std::move(reply), delay);
    for (std::size_t i = 0; i < reply.size(); ++i) {
        // Only the first byte carries the delay; the rest follow it directly.
        out.send(static_cast<std::uint8_t>(reply[i]), i == 0 ? delay : 0);
    }
}

// Applies the matching faults in list order, each to the result of the one before. The target is
// compared with the command in line_, not with the reply, and an empty target matches every
// command.
std::string Rivelon::spoil(std::string reply, std::uint32_t& delay) {
    using Kind = RivelonFault::Kind;
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        const RivelonFault& f = faults_[i];
        if (!std::string_view(line_).starts_with(f.target)) continue;
        if (f.times != 0 && spoiled_by_[i] >= f.times) continue;
        // A match uses up one of the fault's times even if its kind finds nothing to change in
        // this reply.
        ++spoiled_by_[i];
        ++spoiled_;
        const std::size_t last = reply.size() - 1;  // the CR
        switch (f.kind) {
            case Kind::short_reply:
                if (last >= 1) reply.erase(last - 1, 1);
                break;
            case Kind::long_reply:
                reply.insert(last, "0");
                break;
            case Kind::space: {
                // The search starts behind the two-letter code: "MH00042" becomes "MH 0042".
                const auto digit = reply.find_first_of("0123456789", 2);
                if (digit != std::string::npos) reply[digit] = ' ';
                break;
            }
            case Kind::lower_case:
                for (std::size_t p = 2; p < reply.size(); ++p) {
                    reply[p] =
                        static_cast<char>(std::tolower(static_cast<unsigned char>(reply[p])));
                }
                break;
            case Kind::identity:
                if (reply.starts_with("ID") && reply.size() >= 5) reply.replace(2, 3, "RVM");
                break;
            case Kind::delay:
                delay += f.delay_reads;
                break;
            case Kind::silent:
                // Returns at once, so later faults in the list are neither applied nor counted for
                // this command.
                return {};
            case Kind::text:
                reply = f.text;
                break;
        }
        if (reply.empty()) return {};
    }
    return reply;
}

}  // namespace instruments
