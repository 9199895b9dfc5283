// What is wrong with a port as it stands, kept by the port's label: the reason a failure
// dialog shows while it is there (platform/reasons), and what the exit tells of the port.
//
// Interface summary:
//   port_label(name, where)           how every reason names a port: "COM1 (/dev/ttyUSB0)",
//                                     "COM1 (rfc2217://shack:2001)"; the device alone when no
//                                     port is named
//   set_port_trouble(label, reason)   what is wrong now; a later call replaces it, and the
//                                     exit tells "label: reason" as it stands then
//                                     (exit_reports.hpp)
//   clear_port_trouble(label)         the port works: nothing to tell, now or at exit
//   port_trouble(label)               "label: reason" now, empty while the port is fine
#pragma once

#include <string>
#include <string_view>

namespace pc {

std::string port_label(std::string_view name, std::string_view where);
void set_port_trouble(const std::string& label, const std::string& reason);
void clear_port_trouble(const std::string& label);
std::string port_trouble(const std::string& label);

}  // namespace pc
