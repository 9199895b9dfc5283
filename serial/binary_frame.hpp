// The binary frame both ways: a request into `command`, and the layout a good reply has; and
// the retry rule for one request with its reply checked against that layout. A tool's request
// is its body and its reply's body, nothing more.
//
// Interface summary:
//   set_request(body)               FE FE `address` E0, the body, FD into `command` (the end
//                                   marker 0xFF behind it)
//   reply_header                    FE FE E0 `address`: how every reply starts
//   reply_layout(body...)           a whole reply: the header, the body's positions, FD
//   ok_reply                        FE FE E0 `address` FB FD
//   check_reply(layout, refusal)    good when `response` matches the layout; the instrument's
//                                   whole NG frame gives `refusal`; anything else is bad
//   request(body, layout, refusal)  set_request, then the retry rule with check_reply
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "serial/frame_bytes.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"

namespace halvern {

void set_request(std::initializer_list<std::uint8_t> body);

constexpr std::array<Position, 4> reply_header{is(preamble), is(preamble), is(controller),
                                               is_address()};

template <class... Body>
constexpr std::array<Position, 5 + sizeof...(Body)> reply_layout(Body... body) {
    return {is(preamble), is(preamble), is(controller), is_address(), body..., is(end_byte)};
}

constexpr auto ok_reply = reply_layout(is(ok_code));

Verdict check_reply(std::span<const Position> layout, Verdict refusal = Verdict::bad);

Outcome request(std::initializer_list<std::uint8_t> body, std::span<const Position> layout,
                Verdict refusal = Verdict::bad);

}  // namespace halvern
