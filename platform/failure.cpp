#include "platform/failure.hpp"

#include <cerrno>
#include <cstring>

namespace pc {

bool Failure::momentary() const {
    return error == EAGAIN || error == EINTR;
}

Failure errno_failure() {
    return errno_failure(errno);
}

// The one place the system's text for an error number is asked for.
Failure errno_failure(int error) {
    return {error, std::strerror(error)};
}

}  // namespace pc
