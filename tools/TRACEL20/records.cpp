/*
 * Formats packed-decimal reply bytes as text, each helper returning the position after its last
 * character so that calls chain. A memory record takes two calls, start_record() and then
 * finish_record() on the same buffer.
 */
#include "tools/TRACEL20/records.hpp"

#include <algorithm>
#include <string_view>

#include "serial/serial.hpp"
#include "tools/TRACEL20/time_stamp.hpp"

namespace tracel20 {
namespace {

char* put_pair(char* out, std::uint8_t byte) {
    *out++ = halvern::high_digit(byte);
    *out++ = halvern::low_digit(byte);
    return out;
}

char* put_text(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

}  // namespace

// The bytes come lowest digits first, so they are read backwards: 00 50 52 46 01 gives
// "0146.525000", 11 characters without a NUL.
char* put_frequency(char* out, FrequencyBytes frequency) {
    out = put_pair(out, frequency[4]);  // 1 GHz, 100 MHz
    out = put_pair(out, frequency[3]);  // 10 MHz, 1 MHz
    *out++ = '.';
    out = put_pair(out, frequency[2]);   // 100 kHz, 10 kHz
    out = put_pair(out, frequency[1]);   // 1 kHz, 100 Hz
    return put_pair(out, frequency[0]);  // 10 Hz, 1 Hz
}

void start_record(Text& out, FrequencyBytes frequency) {
    char* at = out.data();
    *at++ = '"';
    at = put_frequency(at, frequency);
    *at++ = '"';
    *at++ = ',';
    *at = '\0';
}

void finish_record(Text& out, CountBytes count) {
    // start_record() fills 0 to 13: two quotes, 11 frequency characters and a comma. Count bytes
    // 01 23 45 then add "12345".
    char* at = out.data() + 14;
    *at++ = halvern::low_digit(count[0]);
    at = put_pair(at, count[1]);
    at = put_pair(at, count[2]);
    *at = '\0';
}

void log_line(Text& out, FrequencyBytes frequency, const std::tm& local) {
    char* at = put_frequency(out.data(), frequency);
    at = put_text(at, " MHz     ");
    at = put_time_stamp(at, local);
    *at = '\0';
}

}  // namespace tracel20
