/*
 * Keeps the current trouble of each port in one map keyed by label, and passes every change on to
 * the exit reports so that both tell the same.
 */
#include "platform/port_trouble.hpp"

#include <map>

#include "platform/exit_reports.hpp"

namespace pc {
namespace {

// label -> "label: reason"
std::map<std::string, std::string, std::less<>>& troubles() {
    static std::map<std::string, std::string, std::less<>> now;
    return now;
}

}  // namespace

std::string port_label(std::string_view name, std::string_view where) {
    if (name.empty()) return std::string(where);
    std::string label(name);
    label += " (";
    label += where;
    label += ")";
    return label;
}

void set_port_trouble(const std::string& label, const std::string& reason) {
    troubles()[label] = label + ": " + reason;
    // The label goes separately here, while the map holds the joined text.
    report_at_exit(label, reason);
}

void clear_port_trouble(const std::string& label) {
    troubles().erase(label);
    clear_exit_report(label);
}

std::string port_trouble(const std::string& label) {
    // find, unlike [], adds no empty entry for a port without trouble.
    const auto found = troubles().find(label);
    return found != troubles().end() ? found->second : std::string();
}

}  // namespace pc
