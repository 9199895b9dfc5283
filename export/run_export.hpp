// One run of halvern-export once its command line is read: every input opened first (a
// missing one is named and nothing is written), every line parsed in file order, the
// format fed, the output committed only when no line was bad (or bad lines are skipped) and
// the format took at least one record.
//
// Interface summary:
//   run_export(options, zone)   the exit status: 0 done, 1 a bad line (unless skipped), no record
//                         to export, an input that cannot be read or an output that cannot
//                         be written; messages on stderr as "FILE:LINE: what is wrong"
#pragma once

#include "export/options.hpp"
#include "export/time_zone.hpp"

namespace exporter {

int run_export(const Options& options, const TimeZone& zone);

}  // namespace exporter
