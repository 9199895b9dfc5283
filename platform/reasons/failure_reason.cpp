/*
 * Turns a port's base address or the last file failure into a sentence and hands it to the front
 * end, which shows nothing new when the sentence is empty.
 */
#include "platform/reasons/failure_reason.hpp"

#include "platform/com/com_devices.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/console/frontend.hpp"
#include "platform/files/dos_files.hpp"
#include "platform/port_trouble.hpp"

namespace pc {

std::string port_reason(std::uint16_t base) {
    const int com = com_of_base(base);
    // No COM port has this base, so show_port_reason stays silent.
    if (com == 0) return {};
    const std::string label = com_port_label(com);
    std::string report = port_trouble(label);
    return report.empty() ? "no answer on " + label : report;
}

void show_port_reason(std::uint16_t base) {
    const std::string reason = port_reason(base);
    if (!reason.empty()) frontend().reason(reason);
}

void show_file_reason() {
    const std::string reason = last_file_failure();
    if (!reason.empty()) frontend().reason(reason);
}

void reason_gone() {
    frontend().reason_done();
}

}  // namespace pc
