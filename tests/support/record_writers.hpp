// A record read back, written again by the tools' own writers (records/): the memory line,
// TRACEL20's log line and RIVDL_20's lines (fed with the replies the record's fields stand
// for). The readers are right when this gives back the line they read.
//
// Interface summary:
//   written_again(record)    the line the tool would write for the record
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/memory_line.hpp"
#include "records/record.hpp"
#include "records/rivdl_20_lines.hpp"
#include "records/tracel20_log_line.hpp"

namespace support {

inline std::string digits(int value, int width) {
    std::string text(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i, value /= 10) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    }
    return text;
}

inline std::string frequency_field(std::uint64_t hz) {
    return digits(static_cast<int>(hz / 1'000'000), 4) + "." +
           digits(static_cast<int>(hz % 1'000'000), 6);
}

inline std::string angle_field(const records::Angle& a, int degree_digits) {
    return digits(a.degrees, degree_digits) + ":" + digits(a.minutes, 2) + "." +
           digits(a.hundredths, 2) + a.hemisphere;
}

// The reply of one RIVDL_20 query as the Rivelon sends it, for the record's fields.
inline std::string rivelon_reply(std::string_view code, const records::Record& r) {
    const char kind = code[1];
    std::string data;
    if (kind == 'F') data = frequency_field(r.frequency_hz);
    if (code == "MH") data = std::string(r.mh);
    if (code == "MS") data = std::string(r.ms);
    if (code == "ML") data = std::string(r.ml);
    if (code == "LS") data = std::string(r.ls);
    if (kind == 'T') {
        const records::Stamp& s = r.time;
        data = digits(s.hour, 2) + ":" + digits(s.minute, 2) + ":" + digits(s.second, 2) + "," +
               digits(s.weekday, 1) + "," + digits(s.month, 2) + "-" + digits(s.day, 2) + "-" +
               digits(s.year, 4);
    }
    if (kind == 'C') {
        data = angle_field(r.fix.latitude, 2) + "," + angle_field(r.fix.longitude, 3);
    }
    return std::string(code) + data + "\r";
}

inline std::string rivdl_20_line(const records::Record& r) {
    records::Rivdl20Line line;
    line.start();
    const bool memory = r.kind == records::Kind::rivdl_20_memory;
    if (memory) {
        line.add_number(digits(r.bank, 2));
        line.add_number(digits(r.number, 3));
    } else {
        line.add_number(digits(r.number, 5));
    }
    const auto add = [&](const records::RivelonReply& reply) {
        line.add_reply(rivelon_reply(reply.code, r), reply.weekday);
    };
    if (memory) {
        for (const records::RivelonReply& reply : records::rivelon_memory_replies) add(reply);
    } else {
        for (const records::RivelonReply& reply : records::rivelon_log_replies) add(reply);
    }
    return std::string(line.view());
}

inline std::string written_again(const records::Record& r) {
    records::Text text{};
    switch (r.kind) {
        case records::Kind::memory:
            records::put_memory_line(text, r.frequency_hz, r.count);
            return text.data();
        case records::Kind::tracel20_log:
            records::put_tracel20_log_line(text, r.frequency_hz, r.time);
            return text.data();
        case records::Kind::rivdl_20_memory:
        case records::Kind::rivdl_20_log:
            return rivdl_20_line(r);
    }
    return {};
}

}  // namespace support
