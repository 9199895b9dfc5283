// A fresh directory of a test's own under the system's temporary directory, removed with all
// it holds when the object goes; and the same as the working directory while it lives.
//
// Interface summary:
//   ScratchDirectory(prefix)   creates /tmp/PREFIX-XXXXXX
//   path(), dir / "name"       the directory, and a path in it
//   clear()                    removes what it holds, keeps the directory
//   WorkingDirectory(prefix)   a ScratchDirectory that is the working directory until it goes,
//                              when the one before comes back
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test_support {

class ScratchDirectory {
  public:
    explicit ScratchDirectory(std::string_view prefix = "halvern") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch directory under " + pattern);
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    void clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            std::filesystem::remove_all(entry.path());
        }
    }

  private:
    std::filesystem::path path_;
};

class WorkingDirectory : public ScratchDirectory {
  public:
    explicit WorkingDirectory(std::string_view prefix = "halvern")
        : ScratchDirectory(prefix), previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path());
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace test_support
