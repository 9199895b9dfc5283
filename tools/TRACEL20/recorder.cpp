#include "tools/TRACEL20/recorder.hpp"

#include "console/console.hpp"

namespace tracel20 {
namespace {

using halvern::is;
using halvern::packed_byte;

// clang-format off
constexpr auto identification_reply = reply_layout(std::array{
    is(extended_command), is(identify_sub), is('T'), is('R'), is('L'),
    packed_byte(), packed_byte(), is(halvern::end_byte)});
// clang-format on

}  // namespace

bool identified() {
    const std::array<std::uint8_t, 7> request{
        halvern::preamble, halvern::preamble, halvern::address, halvern::controller,
        extended_command,  identify_sub,      halvern::end_byte};
    halvern::set_command(request);
    const halvern::Outcome outcome = halvern::exchange([] {
        return halvern::reply_matches(identification_reply) ? halvern::Verdict::good
                                                            : halvern::Verdict::bad;
    });
    if (outcome == halvern::Outcome::good) return true;
    if (outcome != halvern::Outcome::cancelled) halvern::communication_error();
    return false;
}

}  // namespace tracel20
