// The wire trace: every byte the programs send and receive, written to the file named by
// HALVERN_TRACE, for diagnosing a cable or an instrument. Never shown on the screen.
//
// Interface summary:
//   traced_line(line, com)   a line that passes everything on to `line` and writes what crosses
//                            it to the trace; nullptr when HALVERN_TRACE is unset or empty, or
//                            its file cannot be opened (the reason is told at exit, once)
//   close_wire_trace()       lets go of the trace: its file is closed, the open line written,
//                            once no traced line is left; the next traced_line reads
//                            HALVERN_TRACE again (reset_uarts calls it)
//   trace_note(com, text)    a line of its own about COMn (a connection made or lost), when a
//                            trace is open
//   use_trace_clock(clock)   the clock of the traces opened from now on (a test stops time
//                            with it); nullptr is the monotonic clock
//   WireTrace                the trace file's writer itself, with a clock a test can set
//
// The file is opened for appending; each run starts with a line naming the program and the
// date. Then one line per burst: consecutive bytes in one direction on one port, without a
// pause (pause_rule.hpp: two byte times, at least 10 ms). A direction change, a pause or
// max_line_bytes bytes end a line. Each line is written and flushed as it ends (the pause is
// noticed by the status reads, or by the waits for a key or a delay when the program stops
// polling), so the last reply stands in the file while the program waits, and a program
// that is killed leaves whole lines. The time is that of the line's first byte, in seconds
// since the trace opened, to the millisecond:
//
//        0.000 COM1 = 9600 8N1
//        0.012 COM1 > FE FE 9E E0 7F 09 FD  |.......|
//        0.031 COM1 < FE FE E0 9E 7F 09 54 52 4C FD  |......TRL.|
//
// '>' the PC sent, '<' the PC read from the receive buffer register (what the program got;
// bytes the chip dropped while the program was not reading are not shown), '=' the speed and
// format the program set, '#' a note from the line itself (a device taken or let go, a
// connection made, ended or lost). Bytes the program wrote while the device was not open or
// no connection was up went nowhere; their line says so:
//
//        0.002 COM1 # took /dev/ttyUSB0
//        0.002 COM1 # connected to 127.0.0.1 port 2001
//        0.510 COM1 > FE FE 9E E0 7F 09 FD  |.......|  not sent
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/line/line.hpp"

namespace pc {

using TraceClock = std::int64_t (*)();  // monotonic nanoseconds

constexpr std::size_t max_line_bytes = 32;  // a whole exchange buffer fits on one line

enum class Direction : char { sent = '>', received = '<' };

class WireTrace {
  public:
    // Writes to `file` (taken over, closed at the end); times from `clock`.
    WireTrace(std::FILE* file, TraceClock clock);
    ~WireTrace();
    WireTrace(const WireTrace&) = delete;
    WireTrace& operator=(const WireTrace&) = delete;

    void heading(const std::string& text);  // a "# " line
    void settings(int com, const LineParams& params);
    void note(int com, const std::string& text);
    void byte(int com, Direction direction, std::uint8_t value, bool sent = true);
    // The line is polled: a burst whose pause has passed is written now, not at the next byte.
    void idle();
    void end_line();

    // The pause that ends a burst on port `com`, at its speed.
    std::int64_t gap(int com) const;

  private:
    void write(const std::string& text);

    std::FILE* file_;
    TraceClock clock_;
    std::int64_t start_;
    std::array<std::uint32_t, 5> bps_{};  // per COM port, 0 until set
    // The open line.
    int com_ = 0;
    Direction direction_ = Direction::sent;
    bool sent_ = true;  // its bytes went out (else the line says "not sent")
    std::int64_t first_at_ = 0;
    std::int64_t last_at_ = 0;
    std::string bytes_;
};

std::unique_ptr<LineBackend> traced_line(LineBackend& line, int com);
void close_wire_trace();
void trace_note(int com, const std::string& text);
void use_trace_clock(TraceClock clock);

}  // namespace pc
