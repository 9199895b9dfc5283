// The output file an action writes its records to.
//
// Interface summary:
//   open_output_file()   the file named by `filename`, opened for appending in text mode ("at",
//                        created when missing); nullptr when it cannot be opened (the action
//                        ends as FILE ERROR's case: ending.hpp). While output_to_stdout is
//                        set (the command line's "--output -") the records go to stdout.
//   output_name()        what the records go to, for the command line's lines: the name as
//                        set, or "stdout"
#pragma once

#include <cstdio>
#include <string_view>

namespace halvern {

extern bool output_to_stdout;

std::FILE* open_output_file();
std::string_view output_name();

}  // namespace halvern
