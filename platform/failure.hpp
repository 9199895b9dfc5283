// What a call to the system answers: the value it gives, or why it gives none.
//
// Interface summary:
//   Failure                 the error number (errno's; 0 where errno has none for it, as for a
//                           resolver's answer or a write that took nothing) and the text told
//                           for it
//   errno_failure()         errno as it stands now, with the system's text for it
//   errno_failure(error)    the same for an error number in hand (SO_ERROR, ETIMEDOUT)
//   errno_failure_of(what, error)   the same, its text after what failed: "FREQ.DAT: No
//                           such file or directory" (error: errno as it stands unless given)
//   Failure::momentary()    EAGAIN or EINTR: nothing is wrong, the call is made again later
//   Result<T>               a T, or a Failure: true when it holds the T (*r, r->), else
//                           failure() tells why
//   Result<void>            the same for a call that gives nothing back
//
// Header only: halvern-export tells the system's failures in this form too, and links nothing
// of the platform.
#pragma once

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pc {

struct Failure {
    int error = 0;
    std::string text;

    bool momentary() const { return error == EAGAIN || error == EINTR; }
};

// The one place the system's text for an error number is asked for.
inline Failure errno_failure(int error) {
    return {error, std::strerror(error)};
}
inline Failure errno_failure() {
    return errno_failure(errno);
}
inline Failure errno_failure_of(const std::string& what, int error = errno) {
    Failure failure = errno_failure(error);
    failure.text = what + ": " + failure.text;
    return failure;
}

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    explicit operator bool() const { return state_.index() == 0; }
    const T& operator*() const { return std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const Failure& failure() const { return std::get<1>(state_); }

  private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    explicit operator bool() const { return !failure_; }
    const Failure& failure() const { return *failure_; }

  private:
    std::optional<Failure> failure_;
};

}  // namespace pc
