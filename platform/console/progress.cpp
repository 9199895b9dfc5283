/*
 * Passes progress reports to whichever front end is set at each call.
 */
#include "platform/console/progress.hpp"

#include "platform/console/frontend.hpp"

namespace pc {

void progress(std::string_view what, std::uint32_t done) {
    frontend().progress(what, done);
}

void progress_done() {
    frontend().progress_done();
}

}  // namespace pc
