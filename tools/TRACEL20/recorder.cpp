/*
 * Identifies the recorder by the name "TRL" in its reply, leaving the exchange to
 * halvern::identify().
 */
#include "tools/TRACEL20/recorder.hpp"

#include "serial/identification.hpp"

namespace tracel20 {
namespace {

constexpr auto identification_reply = halvern::identification_reply<2>("TRL");

}  // namespace

halvern::Outcome identify() {
    return halvern::identify(identification_reply);
}

}  // namespace tracel20
