// The far end of a reply-stream fuzz run: it answers every request the program sends with
// bytes taken from the fuzz input, and writes down what the program must have received.
//
// Interface summary:
//   Attempt      one request as the program sent it, and what it had to come to: a reply (the
//                bytes up to the terminator or 32 bytes, zeros behind), a time-out, or ESC
//   LineRules    the tool's side of the line: terminators, poll limit, echo, ESC cancel, how
//                many slow replies an input may cost, and the good reply to each request
//   ReplyPeer    the pc::Peer. At the first byte of every request it reads one op byte:
//                  bits 0-2  0, 1 the good reply with valid data; 2 with raw data; 3 the good
//                            reply with one byte overwritten; 4 raw bytes; 5 the good reply
//                            cut short and ended; 6 an NG or OK code (binary), a byte put in
//                            (ASCII); 7 silence
//                  bits 3-4  the first byte's delay: none, none, small, close to or past the
//                            poll limit
//                  bit 5     stray bytes behind the reply
//                  bit 6     ESC or another key pressed during the exchange, while the
//                            request goes out or while the reply is awaited (ESC tools); a
//                            wrong or missing echo (echo tools)
//                  bit 7     bytes left from before stay in the UART (else they are dropped,
//                            as an 8250 overwrites them)
//                further input bytes give the data. Time-outs and late replies beyond the
//                budget become prompt; once the input is used up every request gets a lone
//                terminator, which fails at once.
//   ReplyPeer::attempts()  the requests so far; exact() is false once bytes left from an
//                earlier reply reached a later one (the attempts then say less)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/line/peer_backend.hpp"
#include "tests/fuzz/fuzz_frontend.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/layout.hpp"

namespace fuzz {

struct Attempt {
    enum class Result : std::uint8_t { reply, time_out, cancelled };
    std::vector<std::uint8_t> request;
    Result result = Result::reply;
    std::array<std::uint8_t, 32> response{};
    bool broken_off = false;  // the echo failed: the rest of the request was never sent
};

struct LineRules {
    std::uint8_t terminator = 0xFD;
    std::uint32_t poll_limit = 30'000;
    bool echo = false;
    bool esc_cancel = false;
    std::uint32_t slow_replies = 0;
    std::function<Layout(std::span<const std::uint8_t> request)> good_reply;
};

class ReplyPeer final : public pc::Peer {
  public:
    ReplyPeer(Input& input, LineRules rules, Frontend& keys)
        : input_(input), rules_(std::move(rules)), keys_(keys) {}

    const std::vector<Attempt>& attempts() const { return attempts_; }
    bool exact() const { return exact_; }

    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override {
        if (!in_request_) start(line);
        Attempt& a = attempts_.back();
        if (rules_.echo && !echo(byte, a, line)) return;
        a.request.push_back(byte);
        if (key_ && (*key_ & 0x40) != 0 && press()) {  // seen at the next byte's wait
            a.broken_off = true;
            a.result = Attempt::Result::cancelled;
            in_request_ = false;
            return;
        }
        if (byte == rules_.terminator) answer(a, line);
    }

  private:
    struct Op {
        std::uint8_t bits = 0;
        bool used_up = false;
    };
    static constexpr std::size_t no_fault = 0xFF;

    std::uint64_t budget() const {
        return static_cast<std::uint64_t>(rules_.slow_replies) * rules_.poll_limit;
    }

    void start(pc::PeerBackend& line) {
        in_request_ = true;
        attempts_.emplace_back();
        op_ = Op{};
        op_.used_up = input_.empty();
        op_.bits = input_.byte();
        if ((op_.bits & 0x80) != 0 && !op_.used_up) {
            if (line.pending() > 0) exact_ = false;
        } else {
            line.drop_pending();
        }
        fault_at_ = no_fault;
        key_.reset();
        if (rules_.esc_cancel && (op_.bits & 0x40) != 0 && !op_.used_up) key_ = input_.byte();
        if (rules_.echo && (op_.bits & 0x40) != 0 && !op_.used_up) {
            const std::uint8_t b = input_.byte();
            fault_at_ = b % 16;
            missing_echo_ = (b & 0x10) != 0 && spent_ + rules_.poll_limit <= budget();
            wrong_by_ = static_cast<std::uint8_t>(b | 0x01);
        }
    }

    // The echo of one byte; false when it fails, which ends the attempt.
    bool echo(std::uint8_t byte, Attempt& a, pc::PeerBackend& line) {
        if (a.request.size() != fault_at_) {
            line.send(byte);
            return true;
        }
        a.request.push_back(byte);
        a.broken_off = true;
        a.result = Attempt::Result::time_out;
        if (missing_echo_) {
            spent_ += rules_.poll_limit;
        } else {
            line.send(static_cast<std::uint8_t>(byte ^ wrong_by_));
        }
        in_request_ = false;
        return false;
    }

    std::vector<std::uint8_t> reply_bytes(std::span<const std::uint8_t> request) {
        const Layout good = rules_.good_reply ? rules_.good_reply(request) : Layout{};
        std::vector<std::uint8_t> out;
        if (op_.used_up) return {rules_.terminator};
        const auto from_layout = [&](bool ok) {
            for (const Slot s : good) {
                out.push_back(fill(s, s.kind == Slot::Kind::fixed ? 0 : input_.byte(), ok));
            }
        };
        switch (op_.bits & 0x07) {
            case 0:
            case 1:
                from_layout(true);
                break;
            case 2:
                from_layout(false);
                break;
            case 3:
                from_layout(true);
                if (!out.empty()) out[input_.byte() % out.size()] = input_.byte();
                break;
            case 4:
                for (int n = input_.byte() % 40; n > 0; --n) out.push_back(input_.byte());
                break;
            case 5:
                from_layout(true);
                out.resize(out.empty() ? 0 : input_.byte() % out.size());
                out.push_back(rules_.terminator);
                break;
            case 6:
                if (rules_.terminator == 0xFD) {
                    const std::uint8_t to = request.size() > 2 ? request[2] : 0;
                    const std::uint8_t code = (input_.byte() & 1) != 0 ? 0xFA : 0xFB;
                    out = {0xFE, 0xFE, 0xE0, to, code, 0xFD};
                } else {
                    from_layout(true);
                    const auto at = out.begin() + (out.empty() ? 0 : input_.byte() % out.size());
                    out.insert(at, input_.byte());
                }
                break;
            default:
                break;  // silence
        }
        return out;
    }

    std::uint32_t first_delay() {
        const std::uint8_t b = (op_.bits & 0x18) >= 0x10 ? input_.byte() : 0;
        switch ((op_.bits >> 3) & 0x03) {
            case 2:
                return 1u + b;
            case 3:
                return (b & 1) != 0 ? rules_.poll_limit + b : rules_.poll_limit - 1 - b;
            default:
                return 0;
        }
    }

    // What the program holds after the attempt, from the bytes it will find in the UART.
    void expect(Attempt& a, const std::vector<std::uint8_t>& bytes, std::uint32_t delay) const {
        if (bytes.empty() || delay >= rules_.poll_limit) {
            a.result = Attempt::Result::time_out;
            return;
        }
        const std::size_t n = std::min<std::size_t>(bytes.size(), a.response.size());
        for (std::size_t i = 0; i < n; ++i) {
            a.response[i] = bytes[i];
            if (bytes[i] == rules_.terminator) return;
        }
        if (bytes.size() < a.response.size()) a.result = Attempt::Result::time_out;
    }

    void answer(Attempt& a, pc::PeerBackend& line) {
        in_request_ = false;
        if (key_ && press()) {
            a.result = Attempt::Result::cancelled;
            return;
        }
        std::vector<std::uint8_t> bytes = reply_bytes(a.request);
        std::uint32_t delay = op_.used_up ? 0 : first_delay();
        if ((op_.bits & 0x20) != 0 && !op_.used_up) {
            for (int n = 1 + input_.byte() % 4; n > 0; --n) bytes.push_back(input_.byte());
        }
        expect(a, bytes, delay);
        const bool timed_out = a.result == Attempt::Result::time_out;
        const std::uint64_t cost = timed_out ? rules_.poll_limit : delay;
        if (timed_out || delay >= rules_.poll_limit / 2) {
            if (spent_ + cost <= budget()) {
                spent_ += cost;
            } else {  // over budget: prompt and ended
                delay = 0;
                if (bytes.size() < a.response.size()) bytes.push_back(rules_.terminator);
                a = Attempt{std::move(a.request)};
                expect(a, bytes, delay);
            }
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) line.send(bytes[i], i == 0 ? delay : 0);
    }

    // The key of this attempt, pressed now: true for ESC, which cancels; any other key is the
    // program's to read and drop.
    bool press() {
        const std::uint8_t b = *key_;
        key_.reset();
        if (b < 0x80) {
            keys_.press(0x1B);
            return true;
        }
        keys_.press((b & 0x5F) | 0x20);
        return false;
    }

    Input& input_;
    LineRules rules_;
    Frontend& keys_;
    std::vector<Attempt> attempts_;
    Op op_;
    bool in_request_ = false;
    bool exact_ = true;
    std::optional<std::uint8_t> key_;  // to press: bit 7 not ESC, bit 6 while sending
    std::size_t fault_at_ = no_fault;
    bool missing_echo_ = false;
    std::uint8_t wrong_by_ = 1;
    std::uint64_t spent_ = 0;
};

}  // namespace fuzz
