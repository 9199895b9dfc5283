// How an action's work ended, apart from what the screen shows of it: the menu action shows
// its dialog, the command line its exit status and its line on stderr (command_line.hpp).
//
// Interface summary:
//   Ending           complete ("Download complete!"); quiet (over without a dialog: ESC,
//                    the wrap after memory 9999, a refusal that ends the memories);
//                    unanswered (COMMUNICATION ERROR); unwritten (FILE ERROR: the output
//                    file could not be opened or written)
//   Done             the ending and the records the work wrote
//   show_ending(e)   the menu's dialog for e (none for quiet)
#pragma once

#include <cstdint>

namespace halvern {

enum class Ending : std::uint8_t { complete, quiet, unanswered, unwritten };

struct Done {
    Ending ending;
    std::uint32_t records = 0;
};

void show_ending(Ending ending);

}  // namespace halvern
