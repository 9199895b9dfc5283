/*
 * Hands this tool's profile and the command line to the shared shell.
 */
#include "shell/shell.hpp"
#include "tools/TRACEL20/profile.hpp"

int main(int argc, char** argv) {
    return halvern::start(tracel20::profile, argc, argv);
}
