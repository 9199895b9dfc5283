// What systemd hears from a program it runs as a service (sd_notify): nothing, and no cost,
// when the program runs otherwise.
//
// Interface summary:
//   service_ready()          READY=1: the service is up (told once; later calls do nothing)
//   service_status(text)     STATUS=text, what `systemctl status` shows
//   service_alive()          WATCHDOG=1 when the unit has a watchdog, at most once a second:
//                            called wherever the work makes progress, it costs one clock read
//   journal_prefix(priority) "<4>" for a line on stderr when stderr is the journal's stream
//                            ($JOURNAL_STREAM names it), so journald files it at that priority;
//                            empty elsewhere (a terminal or a file shows the line plain)
#pragma once

#include <string>
#include <string_view>

namespace pc {

void service_ready();
void service_status(std::string_view text);
void service_alive();

constexpr int warning_priority = 4;
std::string journal_prefix(int priority);

}  // namespace pc
