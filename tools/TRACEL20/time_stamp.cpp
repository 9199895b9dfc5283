#include "tools/TRACEL20/time_stamp.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "records/names.hpp"

namespace tracel20 {
namespace {

using records::month_names;
using records::tracel20_weekdays;

// A name field out of its range is folded back into it rather than read past a table's end;
// a number keeps its last digits.
constexpr std::size_t wrapped(int value, std::size_t size) {
    const int n = static_cast<int>(size);
    return static_cast<std::size_t>((value % n + n) % n);
}

char* put_name(char* out, std::string_view name) {
    out = std::copy(name.begin(), name.end(), out);
    *out++ = ' ';
    return out;
}

char* put_decimal(char* out, int field, int digits) {
    unsigned value = field < 0 ? 0u : static_cast<unsigned>(field);
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

}  // namespace

char* put_time_stamp(char* out, const std::tm& local) {
    out = put_name(out, tracel20_weekdays[wrapped(local.tm_wday, tracel20_weekdays.size())]);
    out = put_name(out, month_names[wrapped(local.tm_mon, month_names.size())]);
    out = put_decimal(out, local.tm_mday, 2);
    *out++ = ' ';
    out = put_decimal(out, local.tm_hour, 2);
    *out++ = ':';
    out = put_decimal(out, local.tm_min, 2);
    *out++ = ':';
    out = put_decimal(out, local.tm_sec, 2);
    *out++ = ' ';
    return put_decimal(out, local.tm_year + 1900, 4);
}

}  // namespace tracel20
