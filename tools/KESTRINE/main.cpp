#include "console/console.hpp"
#include "tools/KESTRINE/profile.hpp"

int main() {
    return halvern::start(kestrine::profile);
}
