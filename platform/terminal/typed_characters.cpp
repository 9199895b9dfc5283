#include "platform/terminal/typed_characters.hpp"

#include "platform/console/cp437.hpp"

namespace pc {

std::optional<unsigned char> TypedCharacters::take(unsigned char byte) {
    const char c = static_cast<char>(byte);
    wchar_t character = 0;
    const std::size_t result = std::mbrtowc(&character, &c, 1, &state_);
    if (result == static_cast<std::size_t>(-2)) return std::nullopt;  // more bytes to come
    if (result == static_cast<std::size_t>(-1)) {  // no character of the locale: dropped
        state_ = {};
        return std::nullopt;
    }
    return cp437_code(character);
}

}  // namespace pc
