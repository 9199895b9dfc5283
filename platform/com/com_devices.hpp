// Where each COM port leads: the user's mapping of COMn onto a device or a network port.
//
// Interface summary:
//   com_device_path(n)   $HALVERN_COMn, else /dev/ttyS(n-1)
//   com_port_label(n)    COMn as its reasons name it: "COM1 (/dev/ttyUSB0)",
//                        "COM1 (rfc2217://shack:2001)"
#pragma once

#include <string>

namespace pc {

std::string com_device_path(int com);
std::string com_port_label(int com);

}  // namespace pc
