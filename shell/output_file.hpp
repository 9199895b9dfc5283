// The output file an action writes its records to.
//
// Interface summary:
//   open_output_file()   the file named by `filename`, opened for appending in text mode ("at",
//                        created when missing); nullptr when it cannot be opened (the action
//                        ends as FILE ERROR's case: ending.hpp). While output_to_stdout is
//                        set (the command line's "--output -") the records go to stdout.
//   into_output_file(write)   the output file opened, write(file) run on it, the progress
//                        ended and the file closed; write's Done, or unwritten when the file
//                        could not be opened or closed. Closed before the ending is told: a
//                        file that could not take every record is a FILE ERROR, never
//                        "Download complete!".
//   output_name()        what the records go to, for the command line's lines: the name as
//                        set, or "stdout"
#pragma once

#include <cstdio>
#include <string_view>

#include "shell/ending.hpp"

namespace halvern {

extern bool output_to_stdout;

std::FILE* open_output_file();
Done into_output_file(Done (*write)(std::FILE* file));
std::string_view output_name();

}  // namespace halvern
