// Characters beyond ASCII as the terminal sends them: the bytes of the locale's encoding (UTF-8,
// or a single-byte set such as ISO 8859-1), one at a time as curses reads them, turned into the
// PC's codes. A character the PC has becomes its code (é is 130), as its keyboard gave it; one
// it lacks becomes nothing, as the PC could never have produced it.
//
// Interface summary:
//   take(byte)    one byte from 128 up; the PC code once a character is whole, nothing while
//                 its bytes are still coming and for a character the PC lacks
//   interrupt()   any other key came: a character cut short is dropped
#pragma once

#include <cwchar>
#include <optional>

namespace pc {

class TypedCharacters {
  public:
    std::optional<unsigned char> take(unsigned char byte);
    void interrupt() { state_ = {}; }

  private:
    std::mbstate_t state_{};
};

}  // namespace pc
