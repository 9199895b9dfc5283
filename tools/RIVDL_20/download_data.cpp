// Main-menu choice 3: the Rivelon's used memories of banks 00 to 09, then the used entries of
// its log, appended to `filename` one line each.
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "platform/console/console.hpp"
#include "platform/console/progress.hpp"
#include "platform/console/screen.hpp"
#include "platform/files/dos_files.hpp"
#include "records/rivdl_20_lines.hpp"
#include "serial/exchange_buffers.hpp"
#include "serial/reply_layout.hpp"
#include "serial/retry.hpp"
#include "serial/set_command.hpp"
#include "shell/output_file.hpp"
#include "shell/shell.hpp"
#include "tools/RIVDL_20/actions.hpp"
#include "tools/RIVDL_20/replies.hpp"

namespace rivdl_20 {

namespace {

constexpr std::uint16_t last_log_entry = 1918;  // the log holds 1919 entries, 00000 to 01918

enum class Record : std::uint8_t { written, empty, failed };

struct Download {
    std::FILE* datafile;
    const Drawing& drawing;
    std::uint16_t record = 0;  // lines written, memory and log lines together
    records::Rivdl20Line output_string;
    bool unwritten = false;  // a line did not get into the file: the download stops there
};

constexpr char digit_char(std::uint8_t digit) {
    return static_cast<char>('0' + digit);
}

// One exchange: `text` and CR, sent until the reply matches `reply`, at most the variant's
// number of attempts.
bool exchange(std::string_view text, std::span<const halvern::Position> reply) {
    halvern::set_command(text);
    const auto check = [reply] {
        return halvern::reply_matches(reply) ? halvern::Verdict::good : halvern::Verdict::bad;
    };
    return halvern::exchange(check, reply.size()) == halvern::Outcome::good;
}

// The reply now in `response`, its code to its CR.
std::string_view reply_text(const Query& query) {
    return {reinterpret_cast<const char*>(halvern::response.data()), query.reply.size()};
}

// A frequency reply with all ten digits '0': nothing stored there.
bool frequency_empty() {
    for (std::size_t i = 2; i <= 12; ++i) {
        if (i != 6 && halvern::response[i] != '0') return false;
    }
    return true;
}

// Where the download is, for the terminal's title: "bank 3 memory 045", "log entry 00017".
void show_progress(const Download& d, bool memory, std::string_view digits) {
    std::array<char, 17> text{};
    std::size_t n = 0;
    const auto put = [&](std::string_view part) {
        for (char c : part) text[n++] = c;
    };
    if (memory) {
        put("bank ");
        put(digits.substr(1, 1));
        put(" memory ");
        put(digits.substr(2, 3));
    } else {
        put("log entry ");
        put(digits);
    }
    pc::progress({text.data(), n}, d.record);
}

// The queries of one record, each with the record's five digits; its line goes to the file.
Record read_record(Download& d, std::span<const Query> queries, std::string_view digits) {
    show_progress(d, queries.size() == memory_queries.size(), digits);
    std::array<char, 8> text{};  // code, five digits, "?"
    for (const Query& query : queries) {
        text = {query.code[0], query.code[1], digits[0], digits[1],
                digits[2],     digits[3],     digits[4], '?'};
        if (!exchange({text.data(), text.size()}, query.reply)) return Record::failed;
        if (&query == &queries.front() && frequency_empty()) return Record::empty;
        d.output_string.add_reply(reply_text(query), query.weekday);
    }
    if (!pc::write_line(d.datafile, d.output_string.text())) {
        d.unwritten = true;
        return Record::failed;
    }
    ++d.record;
    if (d.drawing.record != nullptr) d.drawing.record(d.record);
    return Record::written;
}

// Memories 000 to 099 of one bank, up to the first empty one; false when an exchange failed.
bool read_bank(Download& d, std::uint8_t bank_10, std::uint8_t bank_1) {
    const std::uint8_t memory_100 = 0;
    for (std::uint8_t memory_10 = 0; memory_10 <= 9; ++memory_10) {
        for (std::uint8_t memory_1 = 0; memory_1 <= 9; ++memory_1) {
            const std::array<char, 5> digits{digit_char(bank_10), digit_char(bank_1),
                                             digit_char(memory_100), digit_char(memory_10),
                                             digit_char(memory_1)};
            d.output_string.start();
            d.output_string.add_number({digits.data(), 2});
            d.output_string.add_number({digits.data() + 2, 3});
            const Record r = read_record(d, memory_queries, {digits.data(), digits.size()});
            if (r == Record::failed) return false;
            if (r == Record::empty) return true;
        }
    }
    return true;
}

bool memory_phase(Download& d) {
    const std::uint8_t bank_10 = 0;
    for (std::uint8_t bank_1 = 0; bank_1 <= 9; ++bank_1) {
        if (!read_bank(d, bank_10, bank_1)) return false;
    }
    return true;
}

// Log entries 00000 upward, up to the first empty one or the last the log can hold.
bool log_phase(Download& d) {
    const std::uint8_t log_10000 = 0;
    std::uint8_t log_1000 = 0, log_100 = 0, log_10 = 0, log_1 = 0;
    for (std::uint16_t log_memory = 0; log_memory <= last_log_entry; ++log_memory) {
        const std::array<char, 5> digits{digit_char(log_10000), digit_char(log_1000),
                                         digit_char(log_100), digit_char(log_10),
                                         digit_char(log_1)};
        d.output_string.start();
        d.output_string.add_number({digits.data(), digits.size()});
        const Record r = read_record(d, log_queries, {digits.data(), digits.size()});
        if (r == Record::failed) return false;
        if (r == Record::empty) return true;
        if (++log_1 > 9) {
            log_1 = 0;
            ++log_10;
        }
        if (log_10 > 9) {
            log_10 = 0;
            ++log_100;
        }
        if (log_100 > 9) {
            log_100 = 0;
            ++log_1000;
        }
    }
    return true;
}

// The confirmation texts give way to the progress texts.
void show_connecting() {
    pc::textbackground(pc::RED);
    halvern::write_at(13, 5, pc::YELLOW, "               ");
    halvern::write_at(5, 7, pc::YELLOW, "    Download In Progress...     ");
    halvern::write_at(6, 8, pc::YELLOW, "                             ");
    halvern::write_at(2, 13, pc::WHITE, "Attempting To Connect...    ");
}

void show_downloading() {
    halvern::write_at(2, 13, pc::WHITE, "Downloaded Record:          ");
}

void show_record(std::uint16_t record) {
    pc::textcolor(pc::WHITE);
    pc::gotoxy(22, 13);
    pc::cprintf("%u", static_cast<unsigned>(record));
}

constexpr Drawing on_screen{show_connecting, show_downloading, show_record};

}  // namespace

namespace {

const Drawing* drawing_now = nullptr;

// After the file is open: the identification, the memories, the log.
halvern::Done download_records(std::FILE* datafile) {
    using halvern::Ending;
    const Drawing& drawing = *drawing_now;
    Download d{datafile, drawing, 0, {}};
    if (drawing.connecting != nullptr) drawing.connecting();
    bool complete = exchange("ID?", identification.view());
    if (complete) {
        if (drawing.downloading != nullptr) drawing.downloading();
        complete = memory_phase(d) && log_phase(d);
    }
    if (d.unwritten) return {Ending::unwritten, d.record};
    return {complete ? Ending::complete : Ending::unanswered, d.record};
}

}  // namespace

halvern::Done download(const Drawing& drawing) {
    drawing_now = &drawing;
    return halvern::into_output_file(download_records);
}

halvern::Done download() {
    return download(Drawing{});
}

std::int16_t download_data() {
    if (halvern::confirm_download() == 0) return 0;
    halvern::show_ending(download(on_screen).ending);
    return 0;
}

}  // namespace rivdl_20
