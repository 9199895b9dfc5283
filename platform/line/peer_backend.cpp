#include "platform/line/peer_backend.hpp"

namespace pc {

void PeerBackend::send(std::uint8_t byte, std::uint32_t after_reads) {
    queue_.push_back({byte, after_reads});
}

void PeerBackend::drop_pending() {
    queue_.clear();
    received_.clear();
}

void PeerBackend::pause(Nanoseconds span) {
    auto reads =
        static_cast<std::uint64_t>(span / static_cast<Nanoseconds>(status_read_nanoseconds));
    while (!queue_.empty() && reads >= queue_.front().after_reads) {
        reads -= queue_.front().after_reads;
        queue_.front().after_reads = 0;
        received_.arrive(queue_.front().byte);
        queue_.pop_front();
    }
    if (!queue_.empty()) queue_.front().after_reads -= static_cast<std::uint32_t>(reads);
    paused_ += span;
}

Nanoseconds PeerBackend::now() const {
    return static_cast<Nanoseconds>(status_reads_ * status_read_nanoseconds) + paused_;
}

// Everything due came in during the pause already, so there is nothing more to drain.
void PeerBackend::access() {
    received_.access(now(), params_, [] {});
}

// A byte in the queue comes in when its reads have passed and the one before it was read.
void PeerBackend::visible_head_in() {
    if (received_.ready() || queue_.empty() || queue_.front().after_reads != 0) return;
    received_.arrive(queue_.front().byte);
    queue_.pop_front();
}

void PeerBackend::configure(const LineParams& params) {
    access();
    params_ = params;
    ++configurations_;
    peer_.line_changed(params);
}

void PeerBackend::set_modem_lines(bool dtr, bool rts) {
    access();
    dtr_ = dtr;
    rts_ = rts;
    peer_.modem_changed(dtr, rts);
}

// Time passes here: an empty read brings the head of the queue one read closer.
std::uint8_t PeerBackend::line_status() {
    access();
    ++status_reads_;
    peer_.tick(*this);
    constexpr std::uint8_t ready = LSR_THRE | LSR_TEMT;
    visible_head_in();
    if (received_.ready()) return ready | LSR_DR;
    if (!queue_.empty()) --queue_.front().after_reads;
    return ready;
}

std::uint8_t PeerBackend::receive() {
    access();
    visible_head_in();
    const bool fresh = received_.ready();
    const std::uint8_t byte = received_.take();
    if (fresh) to_pc_.push_back(byte);
    return byte;
}

void PeerBackend::transmit(std::uint8_t byte) {
    access();
    from_pc_.push_back(byte);
    peer_.from_pc(byte, *this);
}

}  // namespace pc
