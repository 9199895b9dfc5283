#include "console/console.hpp"
#include "tools/MARDOCK/profile.hpp"

int main() {
    return halvern::start(mardock::profile);
}
