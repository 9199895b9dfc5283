// KESTRINE's main loop and dialogs under arbitrary keys (port, rate, address, mode and
// frequency dialogs) against a well-behaved Kestrine board at 80, 9600 bps. The settings stay
// valid throughout: a mode of the three, a frequency the receiver takes on its channel steps.
#include "instruments/kestrine.hpp"
#include "tests/fuzz/keys_run.hpp"
#include "tools/KESTRINE/profile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    instruments::Kestrine board(instruments::KestrineSettings{});
    fuzz::KeysRun run(
        data, size, board,
        {.rate = true, .first_address = 0x80, .last_address = 0x8F, .receiver = true});
    run.run(kestrine::profile);
    return 0;
}
