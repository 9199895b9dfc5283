#include "platform/line/reply_gather.hpp"

#include <algorithm>

namespace pc {
namespace {

// A sleep shorter than this spares at most one wake-up.
constexpr Nanoseconds shortest_hold_characters = 2;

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

void ReplyGather::gathering(Nanoseconds first, std::size_t waiting) {
    const auto in = std::max<std::size_t>(waiting, 1);
    start_ = first - static_cast<Nanoseconds>(in - 1) * character_;
    deferred_ = slept_ = true;
}

// Byte k of the reply (from 0) came k byte times after the first, or later.
Nanoseconds ReplyGather::credit(Nanoseconds at) const {
    if (!deferred_ || taken_ == 0) return 0;
    const Nanoseconds came = start_ + static_cast<Nanoseconds>(taken_ - 1) * character_;
    return std::max(at - came, Nanoseconds{0});
}

}  // namespace pc
