/*
 * Runs KESTRINE by handing its profile to the shared shell.
 */
#include "shell/shell.hpp"
#include "tools/KESTRINE/profile.hpp"

int main(int argc, char** argv) {
    return halvern::start(kestrine::profile, argc, argv);
}
