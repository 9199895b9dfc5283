// Before every header: the C library's own ppoll, not the fortified inline one (see the
// header). The callers pass the exact count of their array, which is all the wrapper checks.
#undef _FORTIFY_SOURCE

#include "platform/poll_wait.hpp"

namespace pc {

int poll_wait(pollfd* fds, nfds_t count, const timespec* timeout) {
    return ::ppoll(fds, count, timeout, nullptr);
}

}  // namespace pc
