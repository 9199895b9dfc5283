// The retry rule: a request is sent again at once after each failed attempt, at most the
// variant's attempt limit, with a fresh count for every request.
//
// Interface summary:
//   attempt_complete, attempt_failed, attempt_cancelled
//                         the results of one attempt (transmit_command): the reply is in; a
//                         time-out or a bad echo; ESC (where the variant has the ESC cancel)
//   Verdict               what a request's check says of a complete reply
//   Outcome               how the request ended
//   exchange(check, length)
//                         attempts until check() accepts or refuses, ESC, or the limit;
//                         `length`: how long the good reply is, reply_length for these
//                         attempts only
#pragma once

#include <cstddef>
#include <cstdint>

#include "serial/exchange_buffers.hpp"
#include "serial/variant.hpp"

namespace halvern {

constexpr std::int16_t attempt_complete = 0;
constexpr std::int16_t attempt_failed = 1;
constexpr std::int16_t attempt_cancelled = 2;

std::int16_t transmit_command();

enum class Verdict : std::int8_t { good, bad, refused };
enum class Outcome : std::int8_t { good, refused, failed, cancelled };

namespace detail {
template <class Check>
Outcome attempts(Check& check) {
    for (std::int16_t attempt = 0; attempt < variant->attempts; ++attempt) {
        const std::int16_t result = transmit_command();
        if (result == attempt_cancelled) return Outcome::cancelled;
        if (result != attempt_complete) continue;
        const Verdict verdict = check();
        if (verdict == Verdict::good) return Outcome::good;
        if (verdict == Verdict::refused) return Outcome::refused;
    }
    return Outcome::failed;
}
}  // namespace detail

template <class Check>
Outcome exchange(Check check, std::size_t length = 0) {
    reply_length = length;
    const Outcome outcome = detail::attempts(check);
    reply_length = 0;
    return outcome;
}

}  // namespace halvern
