/*
 * Serves a simulated peer as the line's far end: its bytes wait in a queue that status reads count
 * down, while bytes from the PC reach it at once.
 */
#include "platform/uart/peer_backend.hpp"

namespace pc {

// The count starts once the byte heads the queue: with 2, two status reads show nothing and the
// third shows LSR_DR.
void PeerBackend::send(std::uint8_t byte, std::uint32_t after_reads) {
    queue_.push_back({byte, after_reads});
}

void PeerBackend::configure(const LineParams& params) {
    params_ = params;
    ++configurations_;
    peer_.line_changed(params);
}

void PeerBackend::set_modem_lines(bool dtr, bool rts) {
    dtr_ = dtr;
    rts_ = rts;
    peer_.modem_changed(dtr, rts);
}

// Time passes here: an empty read brings the head of the queue one read closer.
std::uint8_t PeerBackend::line_status() {
    ++status_reads_;
    peer_.tick(*this);
    constexpr std::uint8_t ready = LSR_THRE | LSR_TEMT;
    if (queue_.empty()) return ready;
    if (queue_.front().after_reads == 0) return ready | LSR_DR;
    --queue_.front().after_reads;
    return ready;
}

std::uint8_t PeerBackend::receive() {
    if (!queue_.empty() && queue_.front().after_reads == 0) {
        last_ = queue_.front().byte;
        queue_.pop_front();
        to_pc_.push_back(last_);
    }
    // Nothing ready: the last byte again.
    return last_;
}

void PeerBackend::transmit(std::uint8_t byte) {
    from_pc_.push_back(byte);
    peer_.from_pc(byte, *this);
}

}  // namespace pc
