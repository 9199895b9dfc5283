/*
 * Opens the output file for appending text and calls file_error() when that fails.
 */
#include "console/output_file.hpp"

#include "console/console.hpp"
#include "platform/files/dos_files.hpp"

namespace halvern {

std::FILE* open_output_file() {
    std::FILE* file = pc::fopen(filename.data(), "at");
    if (file == nullptr) file_error();
    return file;
}

}  // namespace halvern
