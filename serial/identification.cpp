/*
 * Both functions build one request body; only `identify` also runs the exchange, where an NG frame
 * counts as bad.
 */
#include "serial/identification.hpp"

#include "serial/binary_frame.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"

namespace halvern {

void set_identification() {
    set_request({extended_command, identification_sub});
}

Outcome identify(std::span<const Position> reply) {
    return request({extended_command, identification_sub}, reply);
}

}  // namespace halvern
