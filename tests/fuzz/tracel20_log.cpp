// TRACEL20's live logging against arbitrary replies: key "4", then a key for the closing
// dialog and the exit. Every change of the reported frequency is one 44-character line, and
// the dialog and the requests are what the replies lead to. Under COMMUNICATION ERROR the log
// area still shows, left of the dialog box, the twenty most recent lines over a blank row.
#include <string>
#include <vector>

#include "tests/fuzz/replay.hpp"
#include "tests/fuzz/reply_run.hpp"
#include "tools/TRACEL20/profile.hpp"

namespace {

using namespace fuzz;

constexpr std::uint8_t recorder = 0x9E;

Layout good_reply(std::span<const std::uint8_t> request) {
    if (request.size() < 6) return {};
    if (request[4] == 0x03) {
        return binary_reply(request[2],
                            {fixed(0x03), packed(), packed(), packed(), packed(), packed()});
    }
    if (request[4] == 0x7F && request[5] == 0x09) {
        return binary_reply(request[2], {fixed(0x7F), fixed(0x09), fixed('T'), fixed('R'),
                                         fixed('L'), packed(), packed()});
    }
    return {};
}

struct Expected {
    Dialog dialog = Dialog::none;
    bool file = false;
    std::vector<std::string> frequencies;  // the start of each line: "ffff.ffffff MHz     "
};

Expected reference(Replay& replay) {
    Expected e;
    const auto check = [](const Layout& layout) {
        return [&layout](const std::array<std::uint8_t, 32>& r) {
            return matches(r, layout) ? Verdict::good : Verdict::bad;
        };
    };
    const auto identify = request_frame(recorder, {0x7F, 0x09});
    const Layout identification = good_reply(identify);
    const auto id = replay.exchange(identify, check(identification));
    if (id.got == Got::cancelled) return e;
    if (id.got != Got::good) {
        e.dialog = Dialog::communication_error;
        return e;
    }
    e.file = true;
    const auto ask = request_frame(recorder, {0x03});
    const Layout current = good_reply(ask);
    std::array<std::uint8_t, 5> previous{};
    for (;;) {
        const auto f = replay.exchange(ask, check(current));
        if (f.got == Got::cancelled) return e;
        if (f.got != Got::good) {
            e.dialog = Dialog::communication_error;
            return e;
        }
        if (std::equal(previous.begin(), previous.end(), &f.response[5])) continue;
        std::copy_n(&f.response[5], 5, previous.begin());
        e.frequencies.push_back(frequency_text(&f.response[5]) + " MHz     ");
    }
}

// The first 20 columns of the log area's 21 rows (screen rows 3 to 23).
std::vector<std::string> log_area() {
    std::vector<std::string> rows;
    for (int row = 3; row <= 23; ++row) rows.push_back(pc::screen().text(1, row, 20));
    return rows;
}

void log_area_shows(const std::vector<std::string>& area, const std::vector<std::string>& logged) {
    const std::size_t n = logged.size();
    const std::size_t first = n > 20 ? n - 20 : 0;
    for (std::size_t row = 0; row < area.size(); ++row) {
        const std::size_t line = first + row;
        const std::string expected = line < n ? logged[line] : std::string(20, ' ');
        require(area[row] == expected, "log area row %zu shows \"%s\", expected \"%s\"", row + 1,
                area[row].c_str(), expected.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReplyRun run(data, size,
                 {.terminator = 0xFD,
                  .poll_limit = 30'000,
                  .esc_cancel = true,
                  .slow_replies = 10,
                  .good_reply = good_reply});
    std::vector<std::string> area;  // as COMMUNICATION ERROR found it
    run.keys.at_wait = [&area] {
        if (area.empty() && dialog_on(pc::screen()) == Dialog::communication_error) {
            area = log_area();
        }
    };
    run.run(tracel20::profile, " 4 5y");
    run.ended_cleanly();
    const auto file = output("FREQ.DAT");
    const auto lines = file ? run.lines_fit(*file, {log_line}) : std::vector<std::string>{};
    if (!run.peer.exact()) return 0;

    Replay replay(run.peer.attempts(), 10);
    const Expected e = reference(replay);
    replay.finished();
    run.dialogs_are(e.dialog);
    require(file.has_value() == e.file, "FREQ.DAT %s", e.file ? "missing" : "created");
    require(lines.size() == e.frequencies.size(), "%zu lines logged, %zu expected", lines.size(),
            e.frequencies.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        require(lines[i].starts_with(e.frequencies[i]), "line %zu is \"%s\", expected \"%s...\"", i,
                lines[i].c_str(), e.frequencies[i].c_str());
    }
    if (e.dialog == Dialog::communication_error) log_area_shows(area, e.frequencies);
    return 0;
}
