#include "tools/TRACEL20/log_line.hpp"

#include "records/record.hpp"
#include "records/tracel20_log_line.hpp"

namespace tracel20 {
namespace {

// The C library's broken-down time, not its locale's names: the line's are English.
constexpr records::Stamp stamp_of(const std::tm& local) {
    records::Stamp s;
    s.year = local.tm_year + 1900;
    s.month = local.tm_mon + 1;
    s.day = local.tm_mday;
    s.hour = local.tm_hour;
    s.minute = local.tm_min;
    s.second = local.tm_sec;
    s.weekday = local.tm_wday;
    return s;
}

}  // namespace

void log_line(Text& out, halvern::FrequencyBytes frequency, const std::tm& local) {
    records::put_tracel20_log_line(out, halvern::frequency_hz(frequency), stamp_of(local));
}

}  // namespace tracel20
