/*
 * Turns the ending of an action's work into its dialog, which waits for a key; a quiet ending
 * returns at once.
 */
#include "shell/ending.hpp"

#include "shell/shell.hpp"

namespace halvern {

void show_ending(Ending ending) {
    switch (ending) {
        case Ending::complete:
            download_complete();
            break;
        case Ending::unanswered:
            communication_error();
            break;
        case Ending::unwritten:
            file_error();
            break;
        case Ending::quiet:
            break;
    }
}

}  // namespace halvern
