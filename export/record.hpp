// The records as halvern-export reads them (records/record.hpp), and the names its csv output
// gives their kinds.
//
// Interface summary:
//   Kind, Stamp, Angle, Fix, Record   records/'s, in the export's namespace
//   kind_name(k)                      the kind as the csv output names it
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "records/record.hpp"

namespace exporter {

using records::Angle;
using records::Fix;
using records::Kind;
using records::Record;
using records::Stamp;

constexpr std::array<std::string_view, 4> kind_names{"memory", "tracel20_log", "rivdl_20_memory",
                                                     "rivdl_20_log"};

constexpr std::string_view kind_name(Kind kind) {
    return kind_names[static_cast<std::size_t>(kind)];
}

}  // namespace exporter
