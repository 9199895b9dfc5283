/*
 * Callers run this exchange before opening the output file and simply return on false, since any
 * dialog due has already been shown here.
 */
#include "tools/TRACEL20/recorder.hpp"

#include "serial/identification.hpp"
#include "shell/shell.hpp"

namespace tracel20 {
namespace {

constexpr auto identification_reply = halvern::identification_reply<2>("TRL");

}  // namespace

bool identified() {
    const halvern::Outcome outcome = halvern::identify(identification_reply);
    if (outcome == halvern::Outcome::good) return true;
    if (outcome != halvern::Outcome::cancelled) halvern::communication_error();
    return false;
}

}  // namespace tracel20
