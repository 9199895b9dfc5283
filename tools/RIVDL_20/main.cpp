#include "console/console.hpp"
#include "tools/RIVDL_20/profile.hpp"

int main() {
    return halvern::start(rivdl_20::profile);
}
