// RIVDL_20's program profile and serial variant.
#pragma once

#include "serial/variant.hpp"
#include "shell/profile.hpp"

namespace rivdl_20 {

extern const halvern::Variant variant;
extern const halvern::Profile profile;

}  // namespace rivdl_20
