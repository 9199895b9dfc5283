// A line of the command line's own text (--help, a usage error, the start and end lines),
// built in place without the heap; what does not fit is cut off.
//
// Interface summary:
//   MessageLine line;  line += text; line += number;  line.view(), line.c_str(), line.empty()
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvern {

class MessageLine {
  public:
    MessageLine() = default;
    explicit MessageLine(std::string_view text) { *this += text; }

    MessageLine& operator+=(std::string_view text) {
        for (const char c : text) {
            if (length_ + 1 >= chars_.size()) break;
            chars_[length_++] = c;
        }
        chars_[length_] = '\0';
        return *this;
    }
    MessageLine& operator+=(std::uint32_t number) {
        std::array<char, 10> digits{};
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (n > 0) *this += std::string_view(&digits[--n], 1);
        return *this;
    }

    std::string_view view() const { return {chars_.data(), length_}; }
    const char* c_str() const { return chars_.data(); }
    bool empty() const { return length_ == 0; }
    void clear() { *this = MessageLine(); }

  private:
    std::array<char, 512> chars_{};
    std::size_t length_ = 0;
};

}  // namespace halvern
