// The serial link every tool shares (its chief header): the UART driver, the one-attempt
// exchange, the exchange buffers, the retry rule and the reply checks.
//
// Interface summary (each part's header has its own):
//   variant.hpp           the tool's serial variant, as data
//   frame_bytes.hpp       preamble, end byte, OK and NG codes, the controller's address
//   exchange_buffers.hpp  command, response, reply_length
//   reply_layout.hpp      the language of expected replies, and the checks against it
//   packed_decimal.hpp    two digits in a byte
//   retry.hpp             the attempts' results and the retry rule, exchange(check, length)
//   initialize_port()     programs the UART at `base` (register writes in the driver's fixed order)
//   transmit_command()    one attempt: attempt_complete (0), attempt_failed (1: a time-out or a
//                         bad echo), attempt_cancelled (2: ESC, where the variant has the cancel)
//   set_command(frame)    a binary frame into `command`, followed by the end marker 0xFF
//   set_command(line)     an ASCII command into `command`, followed by CR
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "serial/exchange_buffers.hpp"
#include "serial/frame_bytes.hpp"
#include "serial/packed_decimal.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "serial/variant.hpp"

namespace halvern {

std::int16_t initialize_port();

void set_command(std::span<const std::uint8_t> frame);
void set_command(std::string_view line);

}  // namespace halvern
