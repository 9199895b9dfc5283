// What a program run tells on stderr at its very end, once the screen has been restored.
//
// Interface summary:
//   report_at_exit(text)     a line to tell (told once, however often it is given)
//   report_at_exit(source, reason)   what is wrong with `source` (an output file; a port's
//                            trouble comes through port_trouble.hpp) as it stands: a later
//                            call replaces it, so the exit tells "source: reason" as it is
//                            then; clear_exit_report(source) withdraws it (the source works)
//   exit_report(source)      the line kept for `source` now ("source: reason"), empty when none
//   take_exit_reports()      the lines kept so far, in the order their sources first came
//   write_exit_reports()     takes them and writes them to stderr, plain ASCII unless the
//                            locale's character set is UTF-8
#pragma once

#include <string>
#include <vector>

namespace pc {

void report_at_exit(std::string text);
void report_at_exit(std::string source, std::string reason);
void clear_exit_report(const std::string& source);
std::string exit_report(const std::string& source);
std::vector<std::string> take_exit_reports();
void write_exit_reports();

}  // namespace pc
