/*
 * Builds the progress text in a fixed array and passes it on with the record count.
 */
#include "shell/memory_progress.hpp"

#include <array>

#include "platform/console/progress.hpp"

namespace halvern {

void memory_progress(const MemoryNumber& memory, std::uint32_t written) {
    // "memory " fills 0 to 6, the digits 7 to 10; no NUL fits.
    std::array<char, 11> text{'m', 'e', 'm', 'o', 'r', 'y', ' '};
    text[7] = static_cast<char>('0' + memory.mem_1000);
    text[8] = static_cast<char>('0' + memory.mem_100);
    text[9] = static_cast<char>('0' + memory.mem_10);
    text[10] = static_cast<char>('0' + memory.mem_1);
    pc::progress({text.data(), text.size()}, written);
}

}  // namespace halvern
