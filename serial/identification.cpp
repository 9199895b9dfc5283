#include "serial/identification.hpp"

#include "settings/settings.hpp"

namespace halvern {

void set_identification() {
    const std::array<std::uint8_t, 7> frame{
        preamble,           preamble, address, controller, identification_command,
        identification_sub, end_byte};
    set_command(frame);
}

Outcome identify(std::span<const Position> reply) {
    set_identification();
    return exchange([reply] { return reply_matches(reply) ? Verdict::good : Verdict::bad; });
}

}  // namespace halvern
