// Output files under DOS-style names on the host's file system.
//
// The file-name dialog upper-cases what the user typed, as DOS did. So that such names work on
// a case-sensitive file system, a name is mapped before it is opened: "\" is taken as "/", and
// each path component that exists under another case is used as it exists ("DATA.TXT" reaches
// an existing data.txt; where several match, the exact name, else the first in name order).
// A file that does not exist is created under the name given. The PC's letters beyond ASCII
// (code page 437: é is 130) become UTF-8, so "é.DAT" on disk is what the screen showed.
//
// A name that DOS could not open (a control character in it, or one of the characters DOS
// reserves: " * + , : ; < = > ? [ ] |, a drive's colon aside) cannot be opened here either.
//
// Interface summary:
//   dos_accepts(name)      whether DOS would take the name
//   map_dos_name(name)     the host path a DOS-style name reaches
//   fopen(name, mode)      std::fopen of the mapped name, nullptr (EINVAL) for a name DOS
//                          would not take; "t" in the mode means text (as on
//                          the host); the stream is registered so that the orderly end on a
//                          signal flushes and closes it (close_all_files is a shutdown step
//                          from the first fopen on)
//   write_line(stream, s)  one record: s and a newline, handed to the system at once; false
//                          when it did not all get there (a full disk), and then the file is
//                          cut back to its last whole line
//   on_disk(stream)        what was written is on the disk (fdatasync) before this returns;
//                          false, with the failure kept, when the disk did not take it. A
//                          stream that cannot be synced (a pipe, a terminal) has nothing to wait
//                          for: true
//   reopen(stream)         on_disk, then the stream reaches the file that has its name now (a
//                          moved or rotated file is followed; a new one made where none is);
//                          false, with the failure kept and the stream as it was, when not
//   standard_output()      stdout as an output file (records to a pipe): written and failing
//                          as a file, named "stdout"; its fclose flushes and leaves it open
//   fclose(stream)         on_disk, then closes and unregisters; EOF when either failed, so a
//                          download is complete only once its records are on the disk
//   close_all_files()      flushes, syncs and closes every registered stream (shutdown step)
//   last_file_failure()    why the last open, write or close failed: the name as opened (after
//                          the mapping) and the system's error, "FREQ.DAT: Permission
//                          denied"; empty when none has. Each failure is kept for stderr at exit
//                          as it stands then, by name: an open of that name that works
//                          withdraws it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pc {

bool dos_accepts(std::string_view name);
std::string map_dos_name(std::string_view name);
std::FILE* fopen(const char* name, const char* mode);
bool write_line(std::FILE* stream, const char* line);
bool on_disk(std::FILE* stream);
bool reopen(std::FILE* stream);
std::FILE* standard_output();
int fclose(std::FILE* stream);
void close_all_files();
std::string last_file_failure();

}  // namespace pc
