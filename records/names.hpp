// The day and month names the record lines carry: TRACEL20's log lines write the PC's time
// stamp ("Sat Mar 02"), RIVDL_20's lines the Rivelon's weekday as a capital name ("SAT").
//
// Interface summary:
//   tracel20_weekdays     Sun .. Sat, 0 Sunday
//   rivdl_20_day_names    SUN .. SAT, 0 Sunday
//   month_names           Jan .. Dec, 0 January
//   index_in(names, text) the index of the three characters `text` starts with; -1 for none
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace records {

constexpr std::array<std::string_view, 7> tracel20_weekdays{"Sun", "Mon", "Tue", "Wed",
                                                            "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> rivdl_20_day_names{"SUN", "MON", "TUE", "WED",
                                                             "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 12> month_names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <std::size_t N>
constexpr int index_in(const std::array<std::string_view, N>& names, std::string_view text) {
    if (text.size() < 3) return -1;
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text.substr(0, 3)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace records
