// The one place a line backend blocks: on the line's descriptor and the keyboard together, so
// an Esc reaches the program at once and an idle tool uses next to no CPU. It waits in epoll,
// whose registrations outlast the block (a reply under way blocks once a byte); poll() serves
// where epoll cannot.
//
// Interface summary:
//   block_on_line(fd, events, until)
//       blocks until the monotonic clock reaches `until`, or until something happens on `fd`
//       (-1: no line, only the keyboard and the time) among `events`; the line's revents, 0
//       when the time ran out, a signal came (safe_point runs) or keys came (they are handed
//       to the front end first: a program may be looking for one between its status reads);
//       the front end is told when the block watches the keyboard (keys_watched)
//   block_on_keys(until)
//       the same without the line, leaving an open line's registration in place for the next
//       block on it
//   forget_line(fd)
//       the line's descriptor is about to be closed: its registration goes with it, so that a
//       line opened later under the same number (a port taken again) is registered anew at
//       its first block instead of being heard only once a block has run to its limit
#pragma once

#include "platform/line/character_time.hpp"

namespace pc {

short block_on_line(int fd, short events, Nanoseconds until);
void block_on_keys(Nanoseconds until);
void forget_line(int fd);

}  // namespace pc
