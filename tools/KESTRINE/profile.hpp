// KESTRINE's program profile and serial variant.
#pragma once

#include "serial/variant.hpp"
#include "shell/profile.hpp"

namespace kestrine {

extern const halvern::Variant variant;
extern const halvern::Profile profile;

}  // namespace kestrine
