// A record read back by halvern-export, written again by the tools' own writers: the memory
// record of serial/, TRACEL20's log line and RIVDL_20's record line (fed with the replies the
// record's fields stand for). The parsers are right when this gives back the line they read.
//
// Interface summary:
//   written_again(record)    the line the tool would write for the record
//   frequency_bytes(hz)      the five packed-decimal bytes, least significant pair first
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "export/record.hpp"
#include "serial/memory_record.hpp"
#include "serial/serial.hpp"
#include "tools/RIVDL_20/record_line.hpp"
#include "tools/RIVDL_20/replies.hpp"
#include "tools/TRACEL20/log_line.hpp"

namespace support {

inline std::uint8_t packed(unsigned value) {
    return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10);
}

inline std::array<std::uint8_t, 5> frequency_bytes(std::uint64_t hz) {
    std::array<std::uint8_t, 5> bytes{};
    for (std::uint8_t& b : bytes) {
        b = packed(static_cast<unsigned>(hz % 100));
        hz /= 100;
    }
    return bytes;
}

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

inline std::string angle_field(const exporter::Angle& a, int degree_digits) {
    return digits(a.degrees, degree_digits) + ":" + digits(a.minutes, 2) + "." +
           digits(a.hundredths, 2) + a.hemisphere;
}

// The reply of one RIVDL_20 query as the Rivelon sends it, for the record's fields.
inline std::string rivelon_reply(std::string_view code, const exporter::Record& r) {
    const char kind = code[1];
    std::string data;
    if (kind == 'F') data = frequency_field(r.frequency_hz);
    if (code == "MH") data = std::string(r.mh);
    if (code == "MS") data = std::string(r.ms);
    if (code == "ML") data = std::string(r.ml);
    if (code == "LS") data = std::string(r.ls);
    if (kind == 'T') {
        const exporter::Stamp& s = r.time;
        data = digits(s.hour, 2) + ":" + digits(s.minute, 2) + ":" + digits(s.second, 2) + "," +
               digits(s.weekday, 1) + "," + digits(s.month, 2) + "-" + digits(s.day, 2) + "-" +
               digits(s.year, 4);
    }
    if (kind == 'C') {
        data = angle_field(r.fix.latitude, 2) + "," + angle_field(r.fix.longitude, 3);
    }
    return std::string(code) + data + "\r";
}

inline std::string rivdl_20_line(const exporter::Record& r) {
    rivdl_20::RecordLine line;
    line.start();
    const bool memory = r.kind == exporter::Kind::rivdl_20_memory;
    if (memory) {
        line.add_number(digits(r.bank, 2));
        line.add_number(digits(r.number, 3));
    } else {
        line.add_number(digits(r.number, 5));
    }
    const auto add = [&](const rivdl_20::Query& query) {
        const std::string reply = rivelon_reply(query.code, r);
        halvern::response.fill(0);
        std::memcpy(halvern::response.data(), reply.data(), reply.size());
        line.add(query);
    };
    if (memory) {
        for (const rivdl_20::Query& q : rivdl_20::memory_queries) add(q);
    } else {
        for (const rivdl_20::Query& q : rivdl_20::log_queries) add(q);
    }
    return std::string(line.view());
}

inline std::string written_again(const exporter::Record& r) {
    const auto frequency = frequency_bytes(r.frequency_hz);
    switch (r.kind) {
        case exporter::Kind::memory: {
            std::array<char, 81> text{};
            halvern::start_memory_record(text, frequency);
            const std::array<std::uint8_t, 3> count{packed(r.count / 10'000), packed(r.count / 100),
                                                    packed(r.count)};
            halvern::finish_memory_record(text, count);
            return text.data();
        }
        case exporter::Kind::tracel20_log: {
            std::tm local{};
            local.tm_year = r.time.year - 1900;
            local.tm_mon = r.time.month - 1;
            local.tm_mday = r.time.day;
            local.tm_hour = r.time.hour;
            local.tm_min = r.time.minute;
            local.tm_sec = r.time.second;
            local.tm_wday = r.time.weekday;
            tracel20::Text text{};
            tracel20::log_line(text, frequency, local);
            return text.data();
        }
        case exporter::Kind::rivdl_20_memory:
        case exporter::Kind::rivdl_20_log:
            return rivdl_20_line(r);
    }
    return {};
}

}  // namespace support
