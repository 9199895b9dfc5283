/*
 * Hands out queued bytes oldest first, and cuts the queue to its last byte after a pause.
 */
#include "platform/line/receive_buffer.hpp"

namespace pc {

std::uint8_t ReceiveBuffer::take() {
    if (!bytes_.empty()) {
        last_ = bytes_.front();
        bytes_.pop_front();
        ++taken_;
    }
    return last_;
}

void ReceiveBuffer::keep_newest() {
    if (bytes_.size() > 1) bytes_.erase(bytes_.begin(), bytes_.end() - 1);
}

}  // namespace pc
