// Where the export goes: standard output, or a file that appears only when the export has
// succeeded. The file is written as a temporary file beside it and renamed over it at the end,
// so a failed run leaves no output file and never half of one (nor spoils an older one).
//
// Interface summary:
//   OutputFile::open(path)          "" or "-" for standard output; or the failure, its text
//                                   naming the file
//   stream()                        where to write
//   commit()                        flushes; a file is renamed into place (mode as for a new
//                                   file under the umask); or the failure, as open's
//   discard()                       removes the temporary file (also done by the destructor
//                                   and on SIGINT, SIGTERM and SIGHUP)
#pragma once

#include <cstdio>
#include <string>

#include "platform/failure.hpp"

namespace exporter {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    pc::Result<void> open(const std::string& path);
    std::FILE* stream() const { return stream_; }
    pc::Result<void> commit();
    void discard();

  private:
    std::FILE* stream_ = nullptr;
    std::string path_;
    std::string temporary_;
};

}  // namespace exporter
