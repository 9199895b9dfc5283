/*
 * Collects lines during a run and writes them to stderr when asked. Each line is kept under a
 * source, and a newer line for that source replaces the older in its old position. Writing takes
 * the lines out first, so a second call tells only what was reported since.
 */
#include "platform/exit_reports.hpp"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/message_text.hpp"

namespace pc {
namespace {

struct Report {
    std::string source;
    std::string line;
};

std::vector<Report>& reports() {
    static std::vector<Report> kept;
    return kept;
}

void keep(std::string source, std::string line) {
    for (auto& kept : reports()) {
        if (kept.source == source) {
            kept.line = std::move(line);
            return;
        }
    }
    reports().push_back({std::move(source), std::move(line)});
}

}  // namespace

void report_at_exit(std::string text) {
    // The text is its own source, so the same text given again finds itself and adds nothing.
    keep(text, text);
}

void report_at_exit(std::string source, std::string reason) {
    // Built before the call below, which moves `source` away.
    std::string line = source + ": " + reason;
    keep(std::move(source), std::move(line));
}

void clear_exit_report(const std::string& source) {
    std::erase_if(reports(), [&](const Report& r) { return r.source == source; });
}

std::string exit_report(const std::string& source) {
    for (const auto& kept : reports()) {
        if (kept.source == source) return kept.line;
    }
    return {};
}

std::vector<std::string> take_exit_reports() {
    std::vector<std::string> lines;
    for (auto& r : std::exchange(reports(), {})) lines.push_back(std::move(r.line));
    return lines;
}

void write_exit_reports() {
    const bool utf8 = locale_is_utf8();
    for (const auto& text : take_exit_reports()) {
        const std::string line = text_for_locale(text, utf8) + "\n";
        [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
    }
}

}  // namespace pc
