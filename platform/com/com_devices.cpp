#include "platform/com/com_devices.hpp"

#include <cstdlib>

#include "platform/line/far_end.hpp"

namespace pc {

std::string com_device_path(int com) {
    const std::string variable = "HALVERN_COM" + std::to_string(com);
    const char* value = std::getenv(variable.c_str());
    if (value != nullptr && *value != '\0') return value;
    return "/dev/ttyS" + std::to_string(com - 1);
}

void map_com_device(int com, std::string_view path) {
    ::setenv(("HALVERN_COM" + std::to_string(com)).c_str(), std::string(path).c_str(), 1);
}

std::string com_port_label(int com) {
    return port_label("COM" + std::to_string(com), com_device_path(com));
}

}  // namespace pc
