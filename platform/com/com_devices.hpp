// Where each COM port leads: the user's mapping of COMn onto a device or a network port.
//
// Interface summary:
//   com_device_path(n)   $HALVERN_COMn, else /dev/ttyS(n-1)
//   com_port_label(n)    COMn as its reasons name it: "COM1 (/dev/ttyUSB0)",
//                        "COM1 (rfc2217://shack:2001)"
//   map_com_device(n, path)   COMn leads to path from now on, as if HALVERN_COMn said so
//                        (the command line's --port /dev/ttyUSB0)
#pragma once

#include <string>
#include <string_view>

namespace pc {

std::string com_device_path(int com);
std::string com_port_label(int com);
void map_com_device(int com, std::string_view path);

}  // namespace pc
