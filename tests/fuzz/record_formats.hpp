// The layouts of the lines the tools write, checked character by character.
//
// Interface summary:
//   fits_pattern(line, pattern)  'd' a digit, 'n' N or S, 'e' E or W, 'w' a day name MON..SUN,
//                                'W' a weekday Sun..Sat, 'm' a month Jan..Dec (the names three
//                                characters each), every other character itself
//   frequency_record, log_line, memory_line, log_entry_line   the four layouts
//   split_lines(text, lines)     the lines of a file; false when the last has no newline
//   frequency_text(bytes)        "ffff.ffffff" from five packed-decimal bytes, least
//                                significant pair first
//   count_text(bytes)            "ccccc" from three count bytes, the first one's high digit left
//                                out
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

constexpr std::string_view frequency_record = "\"dddd.dddddd\",ddddd";             // 19
constexpr std::string_view log_line = "dddd.dddddd MHz     W m dd dd:dd:dd dddd";  // 44
constexpr std::string_view memory_line =
    "dd,ddd,dddd.dddddd,ddddd,dd,d,dd:dd:dd,w,dd-dd-dddd,dd:dd.ddn,ddd:dd.dde";  // 74
constexpr std::string_view log_entry_line =
    "ddddd,dddd.dddddd,dd,dd:dd:dd,w,dd-dd-dddd,dd:dd.ddn,ddd:dd.dde";  // 65

inline bool one_of(std::string_view name, std::string_view names) {
    for (std::size_t at = 0; at + 3 <= names.size(); at += 3) {
        if (names.substr(at, 3) == name) return true;
    }
    return false;
}

inline bool fits_pattern(std::string_view line, std::string_view pattern) {
    std::size_t at = 0;
    for (const char p : pattern) {
        const std::size_t width = p == 'w' || p == 'W' || p == 'm' ? 3 : 1;
        if (at + width > line.size()) return false;
        const std::string_view part = line.substr(at, width);
        at += width;
        const char c = part[0];
        bool ok = false;
        switch (p) {
            case 'd':
                ok = c >= '0' && c <= '9';
                break;
            case 'n':
                ok = c == 'N' || c == 'S';
                break;
            case 'e':
                ok = c == 'E' || c == 'W';
                break;
            case 'w':
                ok = one_of(part, "MONTUEWEDTHUFRISATSUN");
                break;
            case 'W':
                ok = one_of(part, "SunMonTueWedThuFriSat");
                break;
            case 'm':
                ok = one_of(part, "JanFebMarAprMayJunJulAugSepOctNovDec");
                break;
            default:
                ok = c == p;
                break;
        }
        if (!ok) return false;
    }
    return at == line.size();
}

inline bool split_lines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return true;
}

inline std::string digits_of(std::uint8_t b) {
    return {static_cast<char>('0' + (b >> 4)), static_cast<char>('0' + (b & 0x0F))};
}

inline std::string frequency_text(const std::uint8_t* f) {
    return digits_of(f[4]) + digits_of(f[3]) + "." + digits_of(f[2]) + digits_of(f[1]) +
           digits_of(f[0]);
}

inline std::string count_text(const std::uint8_t* c) {
    return digits_of(c[0]).substr(1) + digits_of(c[1]) + digits_of(c[2]);
}

}  // namespace fuzz
