#include "platform/line/reply_gather.hpp"

#include <algorithm>

namespace pc {
namespace {

// A sleep shorter than this spares at most one wake-up.
constexpr Nanoseconds shortest_hold_characters = 2;
// An instrument whose answer takes longer may take longer still or less: its replies are
// heard as they begin.
constexpr Nanoseconds longest_answer_characters = 2;

}  // namespace

// Byte k of the reply (from 0) is due k byte times after the first.
std::optional<Nanoseconds> ReplyGather::hold_until(Nanoseconds now, Nanoseconds limit) const {
    if (!paced() || taken_ == 0 || expected_ < 2 || limit <= 0) return std::nullopt;
    const Nanoseconds last_due = start_ + (taken_ + expected_ - 1) * character_;
    const Nanoseconds end =
        std::min({last_due - std::max(character_ / 2, least_margin), now + limit / share_of_limit,
                  now + pause_ - std::max(character_, least_margin)});
    if (end - now < shortest_hold_characters * character_) return std::nullopt;
    return end;
}

// The first byte came at start_ at the latest (a wake-up up to least_margin late), and the line
// brings one a byte time after it.
void ReplyGather::held(Nanoseconds at, std::size_t received) {
    if (taken_ == 0 || !paced()) return;
    const auto could_be_in =
        static_cast<std::uint64_t>((at - start_ + least_margin) / character_) + 1 + burst_allowance;
    slept_ = true;
    if (taken_ + received > could_be_in) {
        outran_ = true;
        strikes_ = strikes_out;
    } else if (received >= expected_ && !outran_) {
        outran_ = true;
        ++strikes_;
    }
}

// The rest is due a byte time per byte after the first; those in with it came a byte time
// apart at the most.
std::optional<Nanoseconds> ReplyGather::rest_due(Nanoseconds first, std::size_t waiting,
                                                 Nanoseconds limit) const {
    const auto in = std::max<std::size_t>(waiting, 1);
    const bool gathered = run_ >= run_to_gather && run_ % look_every != 0;
    if (!gathered || !paced() || taken_ != 0 || in >= expected_ || limit <= 0) {
        return std::nullopt;
    }
    const Nanoseconds rest = static_cast<Nanoseconds>(expected_ - in) * character_;
    if (rest > limit) return std::nullopt;
    return first + rest;
}

void ReplyGather::gathering(Nanoseconds first, std::size_t waiting, Nanoseconds gone) {
    const auto in = std::max<std::size_t>(waiting, 1);
    start_ = first - static_cast<Nanoseconds>(in - 1) * character_;
    deferred_ = slept_ = true;
    const Nanoseconds answer = std::max(start_ - gone, Nanoseconds{0});
    answer_ = answer_ < 0 ? answer : std::min(answer_, answer);
}

std::optional<Nanoseconds> ReplyGather::reply_due(Nanoseconds now, Nanoseconds gone,
                                                  Nanoseconds limit) const {
    const bool timed = run_ >= run_to_gather && run_ % look_every != 0 && run_ % time_every != 0;
    const bool at_once = answer_ >= 0 && answer_ <= longest_answer_characters * character_;
    if (!timed || !at_once || !paced() || taken_ != 0 || expected_ < 2 || limit <= 0) {
        return std::nullopt;
    }
    const Nanoseconds end = gone + answer_ + static_cast<Nanoseconds>(expected_ - 1) * character_;
    if (end <= now || end - now > limit) return std::nullopt;
    return end;
}

// What came began when it was due (by `at`, a byte time apart at the most). A reply not in
// whole began later, or stopped short: its first byte is heard again at the next reply.
void ReplyGather::slept_through(Nanoseconds at, std::size_t received, Nanoseconds gone) {
    if (received != 0) {
        start_ = std::min(gone + answer_, at - static_cast<Nanoseconds>(received - 1) * character_);
        deferred_ = slept_ = true;
    }
    if (received < expected_) answer_ = -1;
}

// Byte k of the reply (from 0) came k byte times after the first, or later.
Nanoseconds ReplyGather::credit(Nanoseconds at) const {
    if (!deferred_ || taken_ == 0) return 0;
    const Nanoseconds came = start_ + static_cast<Nanoseconds>(taken_ - 1) * character_;
    return std::max(at - came, Nanoseconds{0});
}

}  // namespace pc
