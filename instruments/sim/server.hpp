// The serving loop of halvern-sim: one instrument on a pseudo-terminal until a stop signal.
//
// Interface summary:
//   Server(instrument, config, log)   nothing opened yet
//   Server::run()                     opens the line, prints its path on stdout (and again for
//                                     every new line after unplugging), serves until SIGTERM,
//                                     SIGINT or SIGHUP; returns the exit status
//
// Each wake-up handles what is due and then blocks in ppoll until the next deadline (a byte's
// arrival or departure, the periodic look at the line settings, a replug) or until bytes or a
// signal come. SIGUSR1 pulls the cable, SIGUSR2 plugs a new one in.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "instruments/faults.hpp"
#include "instruments/sim/config.hpp"
#include "instruments/sim/pacing.hpp"
#include "instruments/sim/pty.hpp"
#include "instruments/sim/wire_log.hpp"

namespace sim {

class Server {
  public:
    Server(instruments::FaultyInstrument& instrument, const Config& config, WireLog& log);
    int run();

  private:
    struct Timed {
        std::uint8_t byte;
        Nanos at;
    };
    struct ToLine;

    bool plug();
    void unplug(const char* why);
    void check_line();
    void read_line(Nanos at);
    void deliver_due(Nanos at);
    void write_due(Nanos at);
    void handle_signal(int signal_fd);
    std::optional<Nanos> next_deadline() const;
    void wait(int signal_fd);

    instruments::FaultyInstrument& instrument_;
    const Config& config_;
    WireLog& log_;
    Pty pty_;
    Schedule schedule_;
    std::deque<Timed> inbound_;   // read from the tool, waiting to reach the instrument
    std::deque<Timed> outbound_;  // from the instrument, waiting to go to the tool
    std::optional<pc::LineParams> params_;
    Nanos epoch_ = now();
    Nanos next_check_ = 0;
    std::optional<Nanos> replug_at_;
    bool write_blocked_ = false;
    bool stopping_ = false;
};

}  // namespace sim
