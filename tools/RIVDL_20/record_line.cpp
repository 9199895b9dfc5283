/*
 * Builds one output line in a fixed buffer: start() first, then the number parts, then add() after
 * each reply, before the next exchange replaces `response`.
 */
#include "tools/RIVDL_20/record_line.hpp"

#include "serial/serial.hpp"

namespace rivdl_20 {

void RecordLine::start() {
    length_ = 0;
    output_string_[0] = '\0';
    first_field_ = true;
}

void RecordLine::add_number(std::string_view digits) {
    append(digits);
    append(",");
}

void RecordLine::add(const Query& query) {
    // The number parts already end in a comma, so "03,012," takes the first field directly.
    if (!first_field_) append(",");
    first_field_ = false;
    const std::size_t carriage_return = query.reply.size() - 1;
    for (std::size_t i = 2; i < carriage_return; ++i) {
        const char c = static_cast<char>(halvern::response[i]);
        if (query.weekday && i == weekday_position) {
            append(day_name(c));
        } else {
            append({&c, 1});
        }
    }
}

// Never past the buffer: the longest line, a memory's, takes 74 of its 80 characters.
void RecordLine::append(std::string_view text) {
    for (char c : text) {
        // One place stays reserved for the NUL; characters beyond 80 are dropped.
        if (length_ + 1 < output_string_.size()) output_string_[length_++] = c;
    }
    output_string_[length_] = '\0';
}

}  // namespace rivdl_20
