// What a call to the system answers: the value it gives, or why it gives none.
//
// Interface summary:
//   Failure                 the error number (errno's; 0 where errno has none for it, as for a
//                           resolver's answer or a write that took nothing) and the text told
//                           for it
//   errno_failure()         errno as it stands now, with the system's text for it
//   errno_failure(error)    the same for an error number in hand (SO_ERROR, ETIMEDOUT)
//   Failure::momentary()    EAGAIN or EINTR: nothing is wrong, the call is made again later
//   Result<T>               a T, or a Failure: true when it holds the T (*r, r->), else
//                           failure() tells why
//   Result<void>            the same for a call that gives nothing back
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace pc {

struct Failure {
    int error = 0;
    std::string text;

    bool momentary() const;
};

Failure errno_failure();
Failure errno_failure(int error);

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
