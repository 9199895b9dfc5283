// How a fuzz run reports.
//
// Interface summary:
//   require(ok, format, ...)  a property of the run; when it does not hold, the reason goes to
//                             stderr and the process aborts, so libFuzzer keeps the input
//   RunOver                   thrown to cut a run short (its keys or its time are used up);
//                             the run's properties are still checked
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace fuzz {

struct RunOver : std::runtime_error {
    RunOver() : std::runtime_error("the run used up its budget") {}
};

[[gnu::format(printf, 2, 3)]] inline void require(bool ok, const char* format, ...) {
    if (ok) return;
    std::fputs("property violated: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace fuzz
