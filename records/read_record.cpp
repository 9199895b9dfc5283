#include "records/read_record.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "records/memory_line.hpp"
#include "records/pattern.hpp"
#include "records/rivdl_20_lines.hpp"
#include "records/tracel20_log_line.hpp"

namespace records {
namespace {

struct LineKind {
    Kind kind;
    std::string_view pattern;
    const Layout& layout;
    void (*read)(std::string_view, Record&);
    std::string_view name;
    std::string_view length_told;  // how the refusal of another length tells this one's
};

constexpr std::array<LineKind, 4> line_kinds{{
    {Kind::memory, memory_line, memory_line_layout, read_memory_line, "memory record",
     "a memory record has "},
    {Kind::tracel20_log, tracel20_log_line, tracel20_log_line_layout, read_tracel20_log_line,
     "TRACEL20 log line", ", a TRACEL20 log line "},
    {Kind::rivdl_20_memory, rivdl_20_memory_line, rivdl_20_memory_line_layout,
     read_rivdl_20_memory_line, "RIVDL_20 memory line", ", a RIVDL_20 memory line "},
    {Kind::rivdl_20_log, rivdl_20_log_line, rivdl_20_log_line_layout, read_rivdl_20_log_line,
     "RIVDL_20 log line", " and its log line "},
}};

// A layout spread out to one test per column, a character c passing when c - low <= span or
// c == other. A name's three columns let anything pass: the reader looks the name up and says
// when it is not one. Every line meets this test; mismatch() says where a line fails it.
// The tests as three rows of 80, the columns past the layout's end letting anything pass, so
// that the check is one fixed-length loop that the compiler turns into a few vector steps.
constexpr std::size_t widest = 80;
struct Columns {
    std::array<unsigned char, widest> low{}, other{};
    std::array<unsigned char, widest> span{};
    std::size_t length = 0;
};

constexpr void set_column(Columns& c, std::size_t i, char p) {
    const auto literal = static_cast<unsigned char>(p);
    switch (field_of(p)) {
        case Field::digit:
            c.low[i] = '0', c.span[i] = 9, c.other[i] = '0';
            break;
        case Field::north_south:
            c.low[i] = 'N', c.span[i] = 0, c.other[i] = 'S';
            break;
        case Field::east_west:
            c.low[i] = 'E', c.span[i] = 0, c.other[i] = 'W';
            break;
        default:  // a name's columns are set apart by columns_of
            c.low[i] = literal, c.span[i] = 0, c.other[i] = literal;
    }
}

constexpr Columns columns_of(std::string_view pattern) {
    Columns c;
    c.span.fill(255);  // any character
    for (char p : pattern) {
        if (width_of(p) == 3) {
            c.length += 3;
        } else {
            set_column(c, c.length++, p);
        }
    }
    return c;
}

constexpr std::array<Columns, line_kinds.size()> spread{
    columns_of(line_kinds[0].pattern), columns_of(line_kinds[1].pattern),
    columns_of(line_kinds[2].pattern), columns_of(line_kinds[3].pattern)};

bool fits_columns(std::string_view line, const Columns& columns) {
    std::array<unsigned char, widest> text{};
    std::memcpy(text.data(), line.data(), std::min(line.size(), widest));
    unsigned char all = 1;
    for (std::size_t i = 0; i < widest; ++i) {
        const unsigned char c = text[i];
        const bool in_range = static_cast<unsigned char>(c - columns.low[i]) <= columns.span[i];
        const bool other = c == columns.other[i];
        all &= static_cast<unsigned char>(in_range | other);  // no branch: one vector step
    }
    return all != 0;
}

// Empty when the line fits the layout, else the first column (1-based) that does not.
std::string mismatch(std::string_view line, const LineKind& kind) {
    std::size_t at = 0;
    for (char p : kind.pattern) {
        const std::string_view part = line.substr(at, width_of(p));
        if (!fits(p, part)) {
            std::string what(expected_text(p));
            if (what.empty()) what = std::string("'") + p + "'";
            return "column " + std::to_string(at + 1) + ": " + what + " expected in a " +
                   std::string(kind.name);
        }
        at += part.size();
    }
    return {};
}

std::string other_length(std::string_view line) {
    if (line.empty()) return "an empty line, not a record";
    std::string told =
        "not a record of the tools (" + std::to_string(line.size()) + " characters; ";
    for (const LineKind& kind : line_kinds) {
        told += std::string(kind.length_told) + std::to_string(kind.layout.length);
    }
    return told + ")";
}

// Every field is set, those a kind lacks to their empty values (field by field: a whole new
// Record each line costs more than the rest of the parse).
void clear(Kind kind, Record& r) {
    r.kind = kind;
    r.count = 0;
    r.bank = -1;
    r.number = -1;
    r.mh = r.ms = r.ml = r.ls = {};
    r.has_time = false;
    r.has_fix = false;
}

}  // namespace

std::string read_record(std::string_view line, Record& record) {
    for (std::size_t k = 0; k < line_kinds.size(); ++k) {
        const LineKind& kind = line_kinds[k];
        if (line.size() != spread[k].length) continue;
        if (!fits_columns(line, spread[k])) return mismatch(line, kind);
        clear(kind.kind, record);
        kind.read(line, record);
        const bool unnamed = (record.has_time && record.time.weekday < 0) ||
                             (kind.kind == Kind::tracel20_log && record.time.month == 0);
        if (unnamed) return mismatch(line, kind);  // not a day's or a month's name
        return {};
    }
    return other_length(line);
}

}  // namespace records
