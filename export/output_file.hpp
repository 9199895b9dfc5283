// Where the export goes: standard output, or a file that appears only when the export has
// succeeded. The file is written as a temporary file beside it and renamed over it at the end,
// so a failed run leaves no output file and never half of one (nor spoils an older one).
//
// Interface summary:
//   OutputFile::open(path, error)   "" or "-" for standard output; false with the reason
//   stream()                        where to write
//   commit(error)                   flushes; a file is renamed into place (mode as for a new
//                                   file under the umask); false with the reason
//   discard()                       removes the temporary file (also done by the destructor
//                                   and on SIGINT, SIGTERM and SIGHUP)
#pragma once

#include <cstdio>
#include <string>

namespace exporter {

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    bool open(const std::string& path, std::string& error);
    std::FILE* stream() const { return stream_; }
    bool commit(std::string& error);
    void discard();

  private:
    std::FILE* stream_ = nullptr;
    std::string path_;
    std::string temporary_;
};

}  // namespace exporter
