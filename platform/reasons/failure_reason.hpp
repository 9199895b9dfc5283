// Why a failure dialog shows, told beside the 80x25 screen while the dialog is there: the
// terminal's title says it in the words the exit would use.
//
// Interface summary:
//   port_reason(base)       what is wrong with the port at `base` as it stands (its exit
//                           report, "COM1 (/dev/ttyUSB0): in use by another program"), else
//                           "no answer on COM1 (/dev/ttyUSB0)": the port itself is fine
//   show_port_reason(base)  COMMUNICATION ERROR's reason to the front end
//   show_file_reason()      FILE ERROR's reason to the front end: the output file's last
//                           failure ("FREQ.DAT: Permission denied", dos_files.hpp)
//   reason_gone()           the dialog has gone: the title before comes back
#pragma once

#include <cstdint>
#include <string>

namespace pc {

std::string port_reason(std::uint16_t base);
void show_port_reason(std::uint16_t base);
void show_file_reason();
void reason_gone();

}  // namespace pc
