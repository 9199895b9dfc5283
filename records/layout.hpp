// A line's pattern laid out for writing and reading: the text with the pattern's literals in
// place, and the column of each field character in order, so that a writer puts the fields in
// and a reader takes them out again through the same columns.
//
// Interface summary:
//   Text                   a tools' line buffer: up to 80 characters and the NUL
//   Layout, layout_of(p)   the literal text of pattern p (fields blank), its length, and the
//                          column of every field character (a name's three in a row)
//   FieldWriter(l, out)    the layout's literals into `out`, NUL-terminated; then in order:
//                          number(value, digits)  leading zeros kept, a value too large for
//                                                 its digits keeps its last ones
//                          name(text)             a name's three characters
//   FieldReader(l, line)   the fields of a line that fits the layout, in the same order:
//                          number(digits), integer(digits), name(names) (its index, -1 for
//                          none), character(), text(count) (characters that stand together)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/names.hpp"
#include "records/pattern.hpp"

namespace records {

using Text = std::array<char, 81>;

struct Layout {
    std::array<char, 80> text{};
    std::array<std::uint8_t, 80> columns{};
    std::size_t length = 0;
    std::size_t fields = 0;
};

// A pattern longer than a line buffer holds is no constant expression.
constexpr Layout layout_of(std::string_view pattern) {
    Layout l;
    for (const char p : pattern) {
        if (field_of(p) == Field::literal) {
            l.text[l.length++] = p;
            continue;
        }
        for (std::size_t i = 0; i < width_of(p); ++i) {
            l.columns[l.fields++] = static_cast<std::uint8_t>(l.length);
            l.text[l.length++] = ' ';
        }
    }
    return l;
}

class FieldWriter {
  public:
    constexpr FieldWriter(const Layout& layout, Text& out) : layout_(layout), out_(out) {
        for (std::size_t i = 0; i < layout.length; ++i) out[i] = layout.text[i];
        out[layout.length] = '\0';
    }

    constexpr void number(std::uint64_t value, std::size_t digits) {
        for (std::size_t i = digits; i-- > 0;) {
            put(next_ + i, static_cast<char>('0' + value % 10));
            value /= 10;
        }
        next_ += digits;
    }

    constexpr void name(std::string_view name) {
        for (std::size_t i = 0; i < 3; ++i) put(next_++, name[i]);
    }

  private:
    constexpr void put(std::size_t field, char c) { out_[layout_.columns[field]] = c; }

    const Layout& layout_;
    Text& out_;
    std::size_t next_ = 0;
};

class FieldReader {
  public:
    constexpr FieldReader(const Layout& layout, std::string_view line)
        : layout_(layout), line_(line) {}

    constexpr std::uint64_t number(std::size_t digits) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            value = value * 10 + static_cast<std::uint64_t>(character() - '0');
        }
        return value;
    }
    constexpr int integer(std::size_t digits) { return static_cast<int>(number(digits)); }

    template <std::size_t N>
    constexpr int name(const std::array<std::string_view, N>& names) {
        const int index = index_in(names, line_.substr(column(), 3));
        next_ += 3;
        return index;
    }

    constexpr char character() { return line_[layout_.columns[next_++]]; }

    constexpr std::string_view text(std::size_t count) {
        const std::string_view part = line_.substr(column(), count);
        next_ += count;
        return part;
    }

  private:
    constexpr std::size_t column() const { return layout_.columns[next_]; }

    const Layout& layout_;
    std::string_view line_;
    std::size_t next_ = 0;
};

}  // namespace records
