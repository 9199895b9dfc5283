// The in-process line: an instrument model on the far end, taking no real time.
//
// Time on this line is counted in line-status reads. A byte the peer sends becomes visible
// (data ready) after the number of further empty status reads given with it, counted from
// the moment it reaches the head of the queue; so a test can say that a reply arriving after
// 29,999 reads is taken and one after 30,000 is a time-out. Transmit is always ready. Bytes
// are handed out in order; a receive read with nothing visible returns the last byte again.
// Its clock is the status reads (status_read_nanoseconds each) and the pauses a test makes
// (pause()): the 8250's one-byte receive rule (receive_buffer.hpp) holds here as on a real
// line, so after a pause only the newest byte that came in is left.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/line/line.hpp"
#include "platform/line/receive_buffer.hpp"

namespace pc {

class PeerBackend;

// The instrument side of an in-process line.
class Peer {
  public:
    virtual ~Peer() = default;
    virtual void line_changed(const LineParams& /*params*/) {}
    virtual void modem_changed(bool /*dtr*/, bool /*rts*/) {}
    // A byte the PC wrote; the peer answers through line.send().
    virtual void from_pc(std::uint8_t byte, PeerBackend& line) = 0;
    // Called at every status read (a peer that starts talking on its own uses it).
    virtual void tick(PeerBackend& /*line*/) {}
};

class PeerBackend final : public LineBackend {
  public:
    explicit PeerBackend(Peer& peer) : peer_(peer) {}

    // Queues a byte for the PC, visible after `after_reads` empty status reads.
    void send(std::uint8_t byte, std::uint32_t after_reads = 0);
    // Bytes queued but not yet read by the PC.
    std::size_t pending() const { return queue_.size() + received_.size(); }
    void drop_pending();
    // The program leaves the port alone this long: the bytes due meanwhile come in.
    void pause(Nanoseconds span);

    std::uint64_t status_reads() const { return status_reads_; }
    const std::vector<std::uint8_t>& from_pc() const { return from_pc_; }  // every byte sent
    const std::vector<std::uint8_t>& to_pc() const { return to_pc_; }      // every byte read
    const LineParams& params() const { return params_; }
    bool dtr() const { return dtr_; }
    bool rts() const { return rts_; }
    int configurations() const { return configurations_; }  // configure() calls so far

    void configure(const LineParams& params) override;
    void set_modem_lines(bool dtr, bool rts) override;
    std::uint8_t line_status() override;
    std::uint8_t receive() override;
    void transmit(std::uint8_t byte) override;
    std::uint64_t bytes_taken() const override { return to_pc_.size(); }

  private:
    Nanoseconds now() const;
    void access();
    void visible_head_in();

    struct Pending {
        std::uint8_t byte;
        std::uint32_t after_reads;
    };
    Peer& peer_;
    std::deque<Pending> queue_;
    std::vector<std::uint8_t> from_pc_;
    std::vector<std::uint8_t> to_pc_;
    ReceiveBuffer received_;  // bytes that came in and wait for the PC
    std::uint64_t status_reads_ = 0;
    Nanoseconds paused_ = 0;
    LineParams params_{};
    bool dtr_ = false;
    bool rts_ = false;
    int configurations_ = 0;
};

}  // namespace pc
