// TRACEL20's program profile and serial variant.
#pragma once

#include "serial/variant.hpp"
#include "shell/profile.hpp"

namespace tracel20 {

extern const halvern::Variant variant;
extern const halvern::Profile profile;

}  // namespace tracel20
