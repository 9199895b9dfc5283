// The serial link every tool shares, as one header for a reader's overview: it declares
// nothing, and the tree's own files include the parts they use instead.
//
// Interface summary (each part's header has its own):
//   variant.hpp           the tool's serial variant, as data
//   frame_bytes.hpp       preamble, end byte, OK and NG codes, the controller's address
//   exchange_buffers.hpp  command, response, reply_length
//   reply_layout.hpp      the language of expected replies, and the checks against it
//   packed_decimal.hpp    two digits in a byte
//   retry.hpp             one attempt (transmit_command) and the retry rule, exchange(check,
//                         length)
//   initialize_port.hpp   initialize_port(): the UART programmed at `base`
//   set_command.hpp       set_command(frame), set_command(line): a request into `command`
//   binary_frame.hpp      a binary request and the reply header
//   frequency_bytes.hpp   five packed-decimal bytes of a frequency
//   memory_number.hpp     a memory's four digits
//   memory_request.hpp    a memory's request and the parts of its reply
//   identification.hpp    the identification request and its reply
#pragma once

#include "serial/binary_frame.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/frame_bytes.hpp"
#include "serial/frequency_bytes.hpp"
#include "serial/identification.hpp"
#include "serial/initialize_port.hpp"
#include "serial/memory_number.hpp"
#include "serial/memory_request.hpp"
#include "serial/packed_decimal.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "serial/set_command.hpp"
#include "serial/variant.hpp"
