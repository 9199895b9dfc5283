#include "export/time_zone.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "export/calendar.hpp"

namespace exporter {
namespace {

constexpr std::int64_t day = 86400;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// "+HH:MM" or "-HH:MM", up to 23:59 either way.
bool read_fixed(std::string_view text, int& offset) {
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return false;
    for (std::size_t i : {1u, 2u, 4u, 5u}) {
        if (!is_digit(text[i])) return false;
    }
    const int hours = (text[1] - '0') * 10 + (text[2] - '0');
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    if (hours > 23 || minutes > 59) return false;
    offset = (hours * 60 + minutes) * 60 * (text[0] == '-' ? -1 : 1);
    return true;
}

// A name as the zoneinfo tree has them: Europe/Berlin, Etc/GMT+5, UTC; no way out of the tree.
bool plausible_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    char previous = '/';
    for (char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) ||
                             c == '_' || c == '-' || c == '+' || c == '/';
        if (!allowed || (previous == '/' && (c == '/' || c == '.'))) return false;
        previous = c;
    }
    return true;
}

// A compiled zone file begins with "TZif"; a folder (Europe) or any other file is no zone.
bool zone_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char magic[4] = {};
    const bool good = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "TZif", 4) == 0;
    std::fclose(f);
    return good;
}

std::string zoneinfo() {
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

std::string zoneinfo_path(std::string_view name) {
    return zoneinfo() + "/" + std::string(name);
}

bool known_name(std::string_view name) {
    return plausible_name(name) && zone_file(zoneinfo_path(name));
}

// TZ as the computer has it: a zone file (":Europe/Berlin", "Europe/Berlin", ":/etc/localtime"),
// or a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3", which always holds a digit. A name that
// is neither would silently be UTC.
bool usable_tz(std::string_view tz) {
    if (tz.empty()) return true;  // UTC by definition
    const bool colon = tz.front() == ':';
    if (colon) tz.remove_prefix(1);
    if (!tz.empty() && tz.front() == '/') return zone_file(std::string(tz));
    if (known_name(tz)) return true;
    if (colon) return false;
    for (char c : tz) {
        if (is_digit(c)) return true;
    }
    return false;
}

// A 32-bit time_t ends in January 2038 and would give a later record the wrong offset.
static_assert(sizeof(std::time_t) >= 8, "dates past 2038 need a 64-bit time_t (_TIME_BITS=64)");

int library_offset_at(std::int64_t utc) {
    const std::time_t t = static_cast<std::time_t>(utc);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

int to_minutes(int seconds) {
    return (seconds >= 0 ? seconds + 30 : seconds - 30) / 60 * 60;
}

}  // namespace

bool TimeZone::choose(std::string_view name, std::string& error) {
    cached_day_ = INT64_MIN;
    if (name.empty()) {
        const char* tz = std::getenv("TZ");
        if (tz && !usable_tz(tz)) {
            error = "TZ=" + std::string(tz) +
                    " is no time zone (an IANA name such as Europe/Berlin, or a POSIX rule)";
            return false;
        }
        tzset();
        fixed_ = false;
        return true;
    }
    if (name[0] == '+' || name[0] == '-') {
        if (!read_fixed(name, offset_)) {
            error = "--tz " + std::string(name) + ": an offset is +HH:MM or -HH:MM";
            return false;
        }
        fixed_ = true;
        return true;
    }
    if (!known_name(name)) {
        error = "--tz " + std::string(name) + ": no such time zone in " + zoneinfo() +
                " (an IANA name such as Europe/Berlin, or +HH:MM)";
        return false;
    }
    setenv("TZ", std::string(name).c_str(), 1);
    tzset();
    fixed_ = false;
    return true;
}

// The offsets in force a day before and a day after bracket the time: one of them is the
// time's, unless the clocks skipped it; before-the-change wins a fold and a gap.
int TimeZone::offset_at_local(std::int64_t local) const {
    const int before = library_offset_at(local - day);
    if (library_offset_at(local - before) == before) return before;
    const int after = library_offset_at(local + day);
    if (library_offset_at(local - after) == after) return after;
    return before;
}

int TimeZone::offset_of(const Stamp& local) const {
    if (fixed_) return offset_;
    const std::int64_t seconds = seconds_of(local);
    const std::int64_t today = (seconds >= 0 ? seconds : seconds - day + 1) / day;
    if (today != cached_day_) {
        cached_day_ = today;
        cached_offset_ = offset_at_local(today * day);
        cached_whole_day_ = offset_at_local(today * day + day - 1) == cached_offset_;
    }
    return to_minutes(cached_whole_day_ ? cached_offset_ : offset_at_local(seconds));
}

char* put_offset(char* out, int seconds) {
    *out++ = seconds < 0 ? '-' : '+';
    const int minutes = (seconds < 0 ? -seconds : seconds) / 60;
    const int digits[4] = {minutes / 600 % 10, minutes / 60 % 10, minutes % 60 / 10, minutes % 10};
    *out++ = static_cast<char>('0' + digits[0]);
    *out++ = static_cast<char>('0' + digits[1]);
    *out++ = ':';
    *out++ = static_cast<char>('0' + digits[2]);
    *out++ = static_cast<char>('0' + digits[3]);
    return out;
}

char* put_iso_zoned(char* out, const Stamp& stamp, const TimeZone& zone) {
    return put_offset(put_iso(out, stamp), zone.offset_of(stamp));
}

}  // namespace exporter
