/*
 * Opens the output file; on failure, nullptr comes back only after the dialog's key press.
 */
#include "shell/output_file.hpp"

#include "platform/files/dos_files.hpp"
#include "shell/shell.hpp"

namespace halvern {

std::FILE* open_output_file() {
    std::FILE* file = pc::fopen(filename.data(), "at");
    if (file == nullptr) file_error();
    return file;
}

}  // namespace halvern
