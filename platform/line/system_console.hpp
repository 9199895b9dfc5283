// The kernel's console is never a COM port: on virtual machines and single-board computers the
// first serial port (/dev/ttyS0, COM1's default) is often where the system writes its messages
// and may run a login, and requests sent there would land on it.
//
// Interface summary:
//   console_lists()             $HALVERN_CONSOLE_LISTS (files separated by ':'), else
//                               /proc/consoles and /sys/class/tty/console/active
//   is_system_console(path)     true when the device `path` resolves to is /dev/console or
//                               one those files name: a line "NAME FLAGS MAJOR:MINOR" (as in
//                               /proc/consoles) by its numbers, a line of names ("tty0
//                               ttyS0", as in sysfs) by the devices /dev/NAME
#pragma once

#include <string>
#include <vector>

namespace pc {

std::vector<std::string> console_lists();
bool is_system_console(const std::string& path);

}  // namespace pc
