#include "console/console.hpp"
#include "tools/TRACEL20/profile.hpp"

int main() {
    return halvern::start(tracel20::profile);
}
