#include "platform/console/frontend.hpp"

#include <cstdio>
#include <cstdlib>

namespace pc {
namespace {

// Used when no front end was set: there is nobody to press a key, so a wait is a fault.
class NoFrontend final : public Frontend {
  public:
    int next_key() override {
        std::fputs("halvern: a key was awaited but no keyboard is attached\n", stderr);
        std::abort();
    }
    bool key_waiting() override { return false; }
    void tone_on(unsigned) override {}
    void tone_off() override {}
    void sleep(unsigned) override {}
};

NoFrontend none;

}  // namespace

Frontend* detail::current_frontend = &none;

void set_frontend(Frontend* f) {
    detail::current_frontend = f != nullptr ? f : &none;
}

}  // namespace pc
