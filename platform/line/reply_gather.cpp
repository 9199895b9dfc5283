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

}  // namespace pc
