/*
 * Picks stdout or the named file as the records' target, and wraps an action's writer between
 * opening and closing it.
 */
#include "shell/output_file.hpp"

#include "platform/console/progress.hpp"
#include "platform/files/dos_files.hpp"
#include "settings/settings.hpp"

namespace halvern {

bool output_to_stdout = false;

std::FILE* open_output_file() {
    if (output_to_stdout) return pc::standard_output();
    return pc::fopen(filename.data(), "at");
}

Done into_output_file(Done (*write)(std::FILE* file)) {
    std::FILE* file = open_output_file();
    if (file == nullptr) return {Ending::unwritten};
    Done done = write(file);
    pc::progress_done();
    // A failed close replaces whatever ending write gave, even quiet, while done.records keeps its
    // count.
    if (pc::fclose(file) != 0) done.ending = Ending::unwritten;
    return done;
}

std::string_view output_name() {
    return output_to_stdout ? std::string_view("stdout") : std::string_view(filename.data());
}

}  // namespace halvern
