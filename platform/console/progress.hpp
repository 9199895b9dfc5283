// Long work's progress (a download, the logging), told to the front end, which shows it beside
// the 80x25 screen and never on it: the terminal's title, where there is one.
//
// Interface summary:
//   progress(what, done)   the work is at `what` ("memory 1234"; at most 60 characters),
//                          `done` items so far (the rate is taken from them)
//   progress_done()        the work has ended: the title shows no progress any more
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

void progress(std::string_view what, std::uint32_t done);
void progress_done();

}  // namespace pc
