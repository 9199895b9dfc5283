/*
 * Runs MARDOCK by handing its profile to the shared shell.
 */
#include "shell/shell.hpp"
#include "tools/MARDOCK/profile.hpp"

int main(int argc, char** argv) {
    return halvern::start(mardock::profile, argc, argv);
}
