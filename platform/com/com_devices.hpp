// Where each COM port leads: the user's mapping of COMn onto a device or a network port, and
// whether a port once taken is kept for the whole run.
//
// Interface summary:
//   com_device_path(n)   $HALVERN_COMn, else /dev/ttyS(n-1)
//   com_port_name(n)     "COM1"
//   com_port_label(n)    COMn as its reasons name it (port_trouble.hpp's port_label):
//                        "COM1 (/dev/ttyUSB0)", "COM1 (rfc2217://shack:2001)"
//   keep_ports()         $HALVERN_KEEP_PORT set, not empty and not 0: a port is held from its
//                        first use to the program's end, never let go at a key wait (an
//                        instrument that minds DTR and RTS sees them raised once a run, not
//                        once an action)
//   map_com_device(n, path)   COMn leads to path from now on, as if HALVERN_COMn said so
//                        (the command line's --port /dev/ttyUSB0)
#pragma once

#include <string>
#include <string_view>

namespace pc {

std::string com_device_path(int com);
std::string com_port_name(int com);
std::string com_port_label(int com);
bool keep_ports();
void map_com_device(int com, std::string_view path);

}  // namespace pc
