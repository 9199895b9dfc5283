// The inverse of the tools' record writers, as far as the lines' form goes: one line of
// FREQ.DAT or MEMORY.TXT back into its fields. The kind of a line follows from its form alone
// (its length and fixed characters); a line either has the form of a record, or it is
// refused with the reason. Whether its date and position are possible is the reader's to ask.
//
// Interface summary:
//   read_record(line, record)   line without its newline; empty result: the record is filled
//                               (texts point into line), every field a kind lacks at its
//                               empty value; otherwise what is wrong, for example
//                               "column 12: a digit expected in a RIVDL_20 memory line"
#pragma once

#include <string>
#include <string_view>

#include "records/record.hpp"

namespace records {

std::string read_record(std::string_view line, Record& record);

}  // namespace records
