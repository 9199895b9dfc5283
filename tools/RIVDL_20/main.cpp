/*
 * Hands this tool's profile and the command line to the shared shell.
 */
#include "shell/shell.hpp"
#include "tools/RIVDL_20/profile.hpp"

int main(int argc, char** argv) {
    return halvern::start(rivdl_20::profile, argc, argv);
}
