// The output file an action writes its records to.
//
// Interface summary:
//   open_output_file()   the file named by `filename`, opened for appending in text mode ("at",
//                        created when missing); when it cannot be opened, FILE ERROR is shown
//                        and the result is nullptr
#pragma once

#include <cstdio>

namespace halvern {

std::FILE* open_output_file();

}  // namespace halvern
