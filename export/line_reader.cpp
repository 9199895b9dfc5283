#include "export/line_reader.hpp"

#include <cstring>

namespace exporter {

LineReader::LineReader(std::FILE* in) : in_(in), buffer_(1 << 16) {}

// Moves what is left to the front and reads more behind it; false when nothing more came.
bool LineReader::fill() {
    if (at_end_) return false;
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, in_);
    end_ += got;
    if (got == 0) {
        at_end_ = true;
        if (std::ferror(in_) != 0) failure_ = pc::errno_failure();
    }
    return got > 0;
}

// A line is taken up to its newline, or up to the end of the input when the last line has
// none. A line longer than any record is dropped while it is read.
bool LineReader::next(std::string_view& line, bool& too_long) {
    bool dropping = false;
    for (;;) {
        const std::size_t held = end_ - begin_;
        const auto* newline =
            static_cast<const char*>(std::memchr(buffer_.data() + begin_, '\n', held));
        if (!newline && held > max_line + 1) {
            dropping = true;
            begin_ = end_;
            continue;
        }
        if (!newline && fill()) continue;
        if (!newline && held == 0 && !dropping) return false;
        const char* start = buffer_.data() + begin_;  // fill() may have moved the line
        std::size_t length = newline ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        begin_ += newline ? length + 1 : length;
        if (length > 0 && start[length - 1] == '\r') --length;
        too_long = dropping || length > max_line;
        line = too_long ? std::string_view{} : std::string_view(start, length);
        ++number_;
        return true;
    }
}

}  // namespace exporter
