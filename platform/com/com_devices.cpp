/*
 * Resolves a COM number to its device path through the process environment, the only store here:
 * map_com_device writes the variable that com_device_path reads afresh at each call, so a new
 * mapping shows at the next lookup.
 */
#include "platform/com/com_devices.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/port_trouble.hpp"

namespace pc {

std::string com_device_path(int com) {
    const std::string variable = "HALVERN_COM" + std::to_string(com);
    const char* value = std::getenv(variable.c_str());
    // An empty variable counts as unset: COM1 then falls back to /dev/ttyS0.
    if (value != nullptr && *value != '\0') return value;
    return "/dev/ttyS" + std::to_string(com - 1);
}

void map_com_device(int com, std::string_view path) {
    ::setenv(("HALVERN_COM" + std::to_string(com)).c_str(), std::string(path).c_str(), 1);
}

std::string com_port_name(int com) {
    return "COM" + std::to_string(com);
}

std::string com_port_label(int com) {
    return port_label(com_port_name(com), com_device_path(com));
}

bool keep_ports() {
    const char* value = std::getenv("HALVERN_KEEP_PORT");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace pc
