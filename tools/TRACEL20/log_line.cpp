#include "tools/TRACEL20/log_line.hpp"

#include <algorithm>
#include <string_view>

#include "tools/TRACEL20/time_stamp.hpp"

namespace tracel20 {

void log_line(Text& out, halvern::FrequencyBytes frequency, const std::tm& local) {
    constexpr std::string_view unit = " MHz     ";
    char* at = halvern::put_frequency_text(out.data(), frequency);
    at = std::copy(unit.begin(), unit.end(), at);
    at = put_time_stamp(at, local);
    *at = '\0';
}

}  // namespace tracel20
