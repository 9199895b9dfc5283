// The simulator's end of the cable: a pseudo-terminal whose slave the tool opens.
//
// Interface summary:
//   Pty::open()      a new pseudo-terminal: master non-blocking and raw, slave path known;
//                    or the failure, its text naming the call or the path
//   Pty::close()     the cable is pulled: the tool's reads fail and the slave path disappears
//   Pty::params()    the line settings the tool set on the slave (a pseudo-terminal shows them
//                    on both sides)
//   point_link / remove_link   the stable name (--link) that the tool is pointed at
//
// The simulator keeps the slave open itself as well, so that the master never reports a hang-up
// while no tool has the line open (poll would wake at once, again and again).
#pragma once

#include <string>

#include "platform/failure.hpp"
#include "platform/line/line.hpp"

namespace sim {

class Pty {
  public:
    Pty() = default;
    ~Pty() { close(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    pc::Result<void> open();
    void close();
    bool is_open() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& path() const { return path_; }
    pc::LineParams params() const;

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Makes `link` a symbolic link to `target`, replacing an older link; an existing file or
// directory of that name is left alone and reported.
pc::Result<void> point_link(const std::string& link, const std::string& target);
// Removes `link` if it is a symbolic link.
void remove_link(const std::string& link);

}  // namespace sim
