// The UUCP lock files by which serial programs on Linux (minicom, cu, lockdev) tell one another
// that a device is in use, beside the flock and the exclusive mode of tty.hpp. Debian's ser2net
// writes none, nor takes any other lock on its device.
//
// Interface summary:
//   lock_file_name(path)     "LCK.." and the path without its leading "/dev/", each further
//                            "/" written "_": LCK..ttyUSB0, LCK.._home_me_line (/home/me/line)
//   lock_directories()       $HALVERN_LOCK_DIRS (directories separated by ':'; empty: none),
//                            else /run/lock and /var/lock
//   UucpLock::take(path)     0 when no live process holds a lock file for the device under the
//                            path as given, the device it resolves to, or that device's last
//                            name alone (cu's LCK..9 for /dev/pts/9); then our own lock
//                            file is written (in the first directory that lets us), else the
//                            holder's PID is returned and nothing is written. A lock file
//                            whose process is gone is stale and removed.
//   UucpLock::release()      our lock file removed (the device let go); also at destruction
//
// A lock file holds the PID in ASCII ("%10d\n", as written here) or as 4 binary bytes. Ours is
// written whole into a file of its own and linked into place, so no program reads it half done.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

std::string lock_file_name(std::string_view path);
std::vector<std::string> lock_directories();

class UucpLock {
  public:
    UucpLock() = default;
    ~UucpLock() { release(); }
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    int take(const std::string& path);
    void release();
    const std::string& file() const { return file_; }  // ours, empty when none is written

  private:
    std::string file_;
};

}  // namespace pc
