// halvern-sim kestrine: the interface board and its receiver, with the receiver's state shown
// on stderr and, where asked, in a status file after every accepted change.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "instruments/kestrine.hpp"
#include "instruments/sim/setup.hpp"

namespace sim {

// Besides being printed as help by main, this text is handed to unknown_options, so an option
// listed here is not reported as unknown.
const std::string_view kestrine_usage =
    "  --address=HEX         CI-V address of the board, 80..8F (default 80)\n"
    "  --rate=BPS            data rate of the board: 9600, 4800, 2400, 1200 or 300\n"
    "                        (default 9600)\n"
    "  --mode=AM|NFM|WFM     receiver mode at power-on (default WFM)\n"
    "  --frequency=MHZ       receiver frequency at power-on (default 98.5)\n"
    "  --status-file=FILE    rewritten with the receiver's state after every change\n"
    "  --quiet               no receiver state lines on stderr\n"
    "  --identity=TEXT       identity text of the board (default KST)\n"
    "  --identity-digits=HHHH  the two digit bytes of the identification in hex\n"
    "                        (default 0100; 9A00 gives an invalid digit byte)\n"
    "  --refuse-mode         NG to every set-mode request\n"
    "  --refuse-frequency    NG to every set-frequency request\n"
    "  --no-echo             the bus echo is missing (a cable without the CI-V converter)\n"
    "  --wrong-echo          every echoed byte comes back with its lowest bit inverted\n";

namespace {

// std::stoul throws when the text has no digits or the number does not fit, and both cases end as
// nullopt. It also stops quietly at the first character it cannot use, so the count of used
// characters is compared with the length: "8F" gives 0x8F, "8Fh" gives nullopt. Ranges are left to
// the callers.
std::optional<unsigned long> hex(const std::string& text) {
    std::size_t used = 0;
    try {
        const unsigned long value = std::stoul(text, &used, 16);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The option text is compared with the names mode_name gives for these three codes, so the
// spelling must match exactly, upper and lower case included.
std::optional<std::uint8_t> mode_code(const std::string& text) {
    for (const std::uint8_t code :
         {instruments::civ_mode::am, instruments::civ_mode::fm, instruments::civ_mode::wfm}) {
        if (instruments::mode_name(code) == text) return code;
    }
    return std::nullopt;
}

// "162.55" as hertz: digits, at most one point, at most six digits after it.
std::optional<std::uint64_t> megahertz(const std::string& text) {
    // Whole and fractional digits are gathered as integers, so no binary rounding can shift the
    // result by a hertz.
    std::uint64_t whole = 0, fraction = 0;
    // -1 means that no point has been seen yet. The value therefore also decides which of the two
    // numbers the next digit belongs to, and a second point matches no branch and is refused.
    int fraction_digits = -1;
    for (const char c : text) {
        if (c == '.' && fraction_digits < 0) {
            fraction_digits = 0;
        } else if (c >= '0' && c <= '9' && fraction_digits < 0 && whole < 10'000) {
            // The limit is tested before the digit is added, so whole never exceeds 99999 and the
            // multiplication by a million below cannot overflow.
            whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        } else if (c >= '0' && c <= '9' && fraction_digits >= 0 && fraction_digits < 6) {
            fraction = fraction * 10 + static_cast<std::uint64_t>(c - '0');
            ++fraction_digits;
        } else {
            return std::nullopt;
        }
    }
    if (text.empty()) return std::nullopt;
    // Pads the fraction to six places, so that it counts hertz. "162.55" has fraction 55 with two
    // digits, four rounds make it 550000, and the result is 162550000.
    for (int i = fraction_digits < 0 ? 0 : fraction_digits; i < 6; ++i) fraction *= 10;
    return whole * 1'000'000 + fraction;
}

// Rewritten whole, so a reader never sees half a line.
void write_status_file(const std::string& path, const std::string& line) {
    // The temporary file lies beside the target, which keeps the rename within one directory.
    const std::string temporary = path + ".new";
    {
        // The inner block ends the stream's life, and so flushes and closes the file, before the
        // rename puts it under the final name.
        std::ofstream out(temporary, std::ios::trunc);
        out << line << '\n';
    }
    // With an error_code the rename reports failure without throwing, so a status file that cannot
    // be replaced does not stop the simulator.
    std::error_code ignored;
    std::filesystem::rename(temporary, path, ignored);
}

// A setting whose option is absent keeps the default that the receiver came with.
bool read_receiver(const Options& options, instruments::Receiver& receiver, std::string& error) {
    if (const auto text = options.value("mode")) {
        const auto code = mode_code(*text);
        if (!code) {
            error = "--mode: AM, NFM or WFM";
            return false;
        }
        receiver.mode = *code;
    }
    if (const auto text = options.value("frequency")) {
        const auto hz = megahertz(*text);
        if (!hz || !instruments::receiver_takes_frequency(*hz)) {
            error = "--frequency: megahertz within 25..520 or 760..1300, e.g. 162.55";
            return false;
        }
        receiver.frequency_hz = *hz;
    }
    return true;
}

// Fills the board's own settings. The error string must be empty on entry, because data_rate
// reports a bad rate only through it.
bool read_board(const Options& options, instruments::KestrineSettings& settings,
                std::string& error) {
    if (const auto text = options.value("address")) {
        const auto value = hex(*text);
        if (!value || *value < 0x80 || *value > 0x8F) {
            error = "--address: a hexadecimal address 80..8F";
            return false;
        }
        settings.address = static_cast<std::uint8_t>(*value);
    }
    settings.bits_per_second = options.data_rate(error);
    if (!error.empty()) return false;
    if (const auto text = options.value("identity")) settings.identity = *text;
    if (const auto text = options.value("identity-digits")) {
        const auto value = hex(*text);
        // hex() also takes shorter texts, so the length is checked separately. The first two
        // digits become the first byte: "9A00" gives 0x9A, then 0x00.
        if (!value || text->size() != 4) {
            error = "--identity-digits: four hexadecimal digits, e.g. 0100";
            return false;
        }
        settings.identity_digits = {static_cast<std::uint8_t>(*value >> 8),
                                    static_cast<std::uint8_t>(*value & 0xFF)};
    }
    return true;
}

bool read_faults(const Options& options, instruments::KestrineSettings& settings,
                 std::string& error) {
    settings.refuse_mode = options.flag("refuse-mode");
    settings.refuse_frequency = options.flag("refuse-frequency");
    // The two flags set the same field, so giving both is refused before either is applied.
    if (options.flag("no-echo") && options.flag("wrong-echo")) {
        error = "--no-echo and --wrong-echo exclude each other";
        return false;
    }
    if (options.flag("no-echo")) settings.echo = instruments::Echo::none;
    if (options.flag("wrong-echo")) settings.echo = instruments::Echo::wrong;
    return true;
}

}  // namespace

std::unique_ptr<instruments::Instrument> make_kestrine(const Options& options, std::string& error) {
    instruments::KestrineSettings settings;
    // The readers run in this order and the first failure ends the chain, so the message is that
    // of the first bad option found. No board is built before all three have passed.
    if (!read_board(options, settings, error) ||
        !read_receiver(options, settings.receiver, error) ||
        !read_faults(options, settings, error)) {
        return nullptr;
    }
    auto board = std::make_unique<instruments::Kestrine>(settings);
    const std::string status_file = options.value("status-file").value_or("");
    const bool quiet = options.flag("quiet");
    // A configuration sends mode and frequency again even where they stand: only a change is told.
    auto show = [status_file, quiet,
                 shown = std::string()](const instruments::Receiver& receiver) mutable {
        // The whole status line serves as the record of the last state: two states that give the
        // same text count as no change.
        std::string line = instruments::receiver_status(receiver);
        if (line == shown) return;
        if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
        if (!status_file.empty()) write_status_file(status_file, line);
        shown = std::move(line);
    };
    // Called before the callback is handed over, so the power-on state is shown too. The call also
    // fills the lambda's remembered line, which moves along with it, and a first request that
    // changes nothing stays silent.
    show(board->receiver());
    // The lambda holds its own copies of the file name and the quiet flag, so it can be called
    // after this function has returned.
    board->on_change(std::move(show));
    return board;
}

}  // namespace sim
