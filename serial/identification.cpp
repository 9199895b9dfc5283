#include "serial/identification.hpp"

#include "serial/binary_frame.hpp"

namespace halvern {

void set_identification() {
    set_request({extended_command, identification_sub});
}

Outcome identify(std::span<const Position> reply) {
    return request({extended_command, identification_sub}, reply);
}

}  // namespace halvern
