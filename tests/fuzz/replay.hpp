// A reference walk through the attempts a fuzz run wrote down: the program's protocol, written
// out again as it should go, request by request. Each request the walk expects must be the
// one the program sent next, and every attempt must be accounted for at the end.
//
// Interface summary:
//   hex(bytes)                   "FE FE 9E E0 7F 09 FD", for messages
//   Verdict                      a reference check's word on one reply
//   Got, Exchanged               how one request ended under the retry rule, and its reply
//   Replay(attempts, limit)      attempts per request: 10, or 3 in KESTRINE
//   Replay::exchange(req, check) one request under the retry rule
//   Replay::finished()           no attempt left over
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/reply_peer.hpp"
#include "tests/fuzz/verdict.hpp"

namespace fuzz {

inline std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X ", b);
        text += two;
    }
    return text;
}

enum class Verdict : std::uint8_t { good, bad, refused };
enum class Got : std::uint8_t { good, refused, failed, cancelled };

struct Exchanged {
    Got got = Got::failed;
    std::array<std::uint8_t, 32> response{};
};

class Replay {
  public:
    Replay(const std::vector<Attempt>& attempts, int limit) : attempts_(attempts), limit_(limit) {}

    template <class Check>
    Exchanged exchange(const std::vector<std::uint8_t>& request, Check check) {
        for (int n = 0; n < limit_; ++n) {
            const Attempt& a = next(request);
            if (a.result == Attempt::Result::cancelled) return {Got::cancelled, {}};
            if (a.result == Attempt::Result::time_out) continue;
            const Verdict v = check(a.response);
            if (v == Verdict::good) return {Got::good, a.response};
            if (v == Verdict::refused) return {Got::refused, a.response};
        }
        return {Got::failed, {}};
    }

    void finished() const {
        require(at_ == attempts_.size(), "%zu requests more than expected, the first: %s",
                attempts_.size() - at_,
                at_ < attempts_.size() ? hex(attempts_[at_].request).c_str() : "");
    }

  private:
    const Attempt& next(const std::vector<std::uint8_t>& request) {
        require(at_ < attempts_.size(), "the program stopped after %zu requests; due next: %s", at_,
                hex(request).c_str());
        const Attempt& a = attempts_[at_++];
        const bool same = a.broken_off
                              ? a.request.size() <= request.size() &&
                                    std::equal(a.request.begin(), a.request.end(), request.begin())
                              : a.request == request;
        require(same, "request %zu is %s, expected %s", at_ - 1, hex(a.request).c_str(),
                hex(request).c_str());
        return a;
    }

    const std::vector<Attempt>& attempts_;
    int limit_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
