// The lines of one input, in constant memory whatever its size: a line longer than any record
// is reported as such and skipped, never kept whole.
//
// Interface summary:
//   LineReader(in)        reads from an open stream (not closed here)
//   next(line, too_long)  the next line without its newline and without a CR before it (files
//                         copied from DOS end their lines CR LF); false at the end.
//                         too_long: the line was longer than max_line and `line` is empty
//   number()              the line's number, from 1
//   failed(), failure()   whether reading failed, and why
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/failure.hpp"

namespace exporter {

class LineReader {
  public:
    static constexpr std::size_t max_line = 256;

    explicit LineReader(std::FILE* in);
    bool next(std::string_view& line, bool& too_long);
    long number() const { return number_; }
    bool failed() const { return failure_.has_value(); }
    const pc::Failure& failure() const { return *failure_; }

  private:
    bool fill();

    std::FILE* in_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    long number_ = 0;
    bool at_end_ = false;
    std::optional<pc::Failure> failure_;
};

}  // namespace exporter
