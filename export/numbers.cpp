// Numbers as the outputs write them, without printf: a million rows go out fast.
#include "export/format.hpp"

namespace exporter {

char* put_unsigned(char* out, std::uint64_t value) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

namespace {

char* put_fraction(char* out, std::uint64_t millionths) {
    for (int i = 5; i >= 0; --i) {
        out[i] = static_cast<char>('0' + millionths % 10);
        millionths /= 10;
    }
    return out + 6;
}

}  // namespace

char* put_mhz(char* out, std::uint64_t hz) {
    out = put_unsigned(out, hz / 1'000'000);
    *out++ = '.';
    return put_fraction(out, hz % 1'000'000);
}

std::string mhz_name(std::uint64_t hz) {
    char text[24];
    std::string name(text, put_mhz(text, hz));
    while (name.size() > name.find('.') + 4 && name.back() == '0') name.pop_back();
    return name;
}

// A hundredth of a minute is 1/6000 degree: millionths of a degree, rounded half up.
char* put_degrees(char* out, std::int64_t units) {
    if (units < 0) *out++ = '-';
    const std::uint64_t magnitude = static_cast<std::uint64_t>(units < 0 ? -units : units);
    const std::uint64_t millionths = (magnitude * 1000 + 3) / 6;
    out = put_unsigned(out, millionths / 1'000'000);
    *out++ = '.';
    return put_fraction(out, millionths % 1'000'000);
}

}  // namespace exporter
