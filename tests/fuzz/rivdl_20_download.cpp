// RIVDL_20's memory download against arbitrary replies: key "3", "y", then a key for the
// closing dialog and the exit. Every query and every line of MEMORY.TXT must be what the
// replies lead to; the file holds whole 74-character memory and 65-character log lines only.
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/replay.hpp"
#include "tests/fuzz/reply_run.hpp"
#include "tools/RIVDL_20/profile.hpp"

namespace {

using namespace fuzz;

// The reply layout of a query code, the code itself in front.
std::string reply_pattern(std::string_view code) {
    // Only the second letter selects the layout, so "MF" and "LF" share the eleven-character
    // frequency. A letter outside these six yields the bare code.
    const char kind = code[1];
    std::string rest;
    if (kind == 'F') rest = "dddd.dddddd";
    if (kind == 'H') rest = "ddddd";
    if (kind == 'S') rest = "dd";
    if (kind == 'L') rest = "d";
    if (kind == 'T') rest = "dd:dd:dd,d,dd-dd-dddd";
    if (kind == 'C') rest = "dd:dd.ddn,ddd:dd.dde";
    return std::string(code) + rest;
}

// Lets the peer build a fitting reply. Apart from the identification query, a request has nine
// characters: two of code, five of number, "?" and CR, as in "MF03007?\r". Any other request gets
// an empty layout.
Layout good_reply(std::span<const std::uint8_t> request) {
    const std::string_view text(reinterpret_cast<const char*>(request.data()), request.size());
    if (text == "ID?\r") return ascii_reply("IDRVNdddddd");
    if (text.size() != 9 || text[7] != '?') return {};
    return ascii_reply(reply_pattern(text.substr(0, 2)));
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Indexed by the weekday digit itself, so all ten digits need an entry: 7, 8 and 9 read as SUN,
// like 0.
constexpr std::string_view day_names[] = {"SUN", "MON", "TUE", "WED", "THU",
                                          "FRI", "SAT", "SUN", "SUN", "SUN"};

// A reply's field: from position 2 up to the one before its CR; a time reply's weekday
// digit becomes its day name.
std::string field(const std::array<std::uint8_t, 32>& r, std::string_view code) {
    std::string text;
    // CR is the loop's only end, so call this only for a reply that has already matched its
    // pattern.
    for (std::size_t i = 2; r[i] != '\r'; ++i) {
        // Two code letters and the nine characters of "dd:dd:dd," put the weekday digit at 11; a 2
        // there becomes TUE.
        if (code[1] == 'T' && i == 11) {
            text += day_names[r[i] - '0'];
        } else {
            text += static_cast<char>(r[i]);
        }
    }
    return text;
}

// True for "0000.000000" behind the two code letters: positions 2 to 12 must be zeros, with the
// decimal point at 6 skipped.
bool empty_frequency(const std::array<std::uint8_t, 32>& r) {
    for (std::size_t i = 2; i <= 12; ++i) {
        if (i != 6 && r[i] != '0') return false;
    }
    return true;
}

// A failure changes only the dialog; lines completed before it are still expected in the file.
struct Expected {
    Dialog dialog = Dialog::download_complete;
    std::vector<std::string> lines;
};

// Derives the expected dialog and lines by replaying the queries in order. Results pile up in e_,
// so one object serves one run.
class Reference {
  public:
    explicit Reference(Replay& replay) : replay_(replay) {}

    Expected run() {
        if (!query("ID?\r", "IDRVNdddddd")) return failed();
        for (int bank = 0; bank <= 9; ++bank) {
            for (int memory = 0; memory <= 99; ++memory) {
                // Bank 3, memory 7 is queried as "03007" but starts its line as "03,007,".
                const std::string number = "0" + std::to_string(bank) + "0" + two(memory);
                const Record r = record(number, {"MF", "MH", "MS", "ML", "MT", "MC"},
                                        "0" + std::to_string(bank) + ",0" + two(memory) + ",");
                if (r == Record::failed) return failed();
                // An empty memory ends its bank only; the walk goes on with the next bank. In the
                // log below, an empty entry ends the whole walk.
                if (r == Record::empty) break;
            }
        }
        for (int entry = 0; entry <= 1918; ++entry) {
            char number[6];
            std::snprintf(number, sizeof number, "%05d", entry);
            const Record r = record(number, {"LF", "LS", "LT", "LC"}, std::string(number) + ",");
            if (r == Record::failed) return failed();
            if (r == Record::empty) break;
        }
        return e_;
    }

  private:
    enum class Record : std::uint8_t { written, empty, failed };

    static std::string two(int n) {
        return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    }

    Expected failed() {
        e_.dialog = Dialog::communication_error;
        return e_;
    }

    // Leaves the reply in last_ for record() to read. A mismatch is never a refusal, so it costs
    // one attempt and the request is repeated until the replay's limit.
    bool query(const std::string& request, const std::string& pattern) {
        const Layout layout = ascii_reply(pattern);
        last_ = replay_.exchange(bytes_of(request), [&layout](const auto& r) {
            return matches(r, layout) ? Verdict::good : Verdict::bad;
        });
        return last_.got == Got::good;
    }

    // The frequency code must come first: a zero frequency ends the record before its other
    // queries are expected. The line is stored only after the last code succeeds, so a failure
    // midway leaves no partial line.
    Record record(const std::string& number, std::initializer_list<std::string_view> codes,
                  std::string line) {
        for (const std::string_view code : codes) {
            if (!query(std::string(code) + number + "?\r", reply_pattern(code))) {
                return Record::failed;
            }
            if (code[1] == 'F' && empty_frequency(last_.response)) return Record::empty;
            // The prefix already ends in a comma, so the frequency adds none.
            line += (code[1] == 'F' ? "" : ",") + field(last_.response, code);
        }
        e_.lines.push_back(line);
        return Record::written;
    }

    Replay& replay_;
    Exchanged last_;
    Expected e_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReplyRun run(
        data, size,
        {.terminator = '\r', .poll_limit = 500'000, .slow_replies = 1, .good_reply = good_reply});
    run.run(rivdl_20::profile, " 3y 4y");
    run.ended_cleanly();
    const auto file = output("MEMORY.TXT");
    // Required even when the identification query fails; the file then has to be empty.
    require(file.has_value(), "MEMORY.TXT was not created");
    const auto lines = run.lines_fit(*file, {memory_line, log_entry_line});
    // The checks above hold for any input. Those below need attempts that state exactly what the
    // program received, which leftover bytes make impossible.
    if (!run.peer.exact()) return 0;

    Replay replay(run.peer.attempts(), 10);
    const Expected e = Reference(replay).run();
    replay.finished();
    run.dialogs_are(e.dialog);
    same_lines(lines, e.lines);
    return 0;
}
