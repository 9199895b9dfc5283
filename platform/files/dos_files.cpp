#include "platform/files/dos_files.hpp"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/cp437.hpp"
#include "platform/exit_reports.hpp"
#include "platform/failure.hpp"
#include "platform/message_text.hpp"
#include "platform/shutdown_steps.hpp"

namespace pc {
namespace {

namespace fs = std::filesystem;

bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The entry of `dir` that `component` names, whatever its case: the exact name when it exists,
// else the first match in name order; empty when there is none.
std::string existing_entry(const fs::path& dir, const std::string& component) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(dir / component, error))) return component;
    std::string found;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (same_ignoring_case(name, component) && (found.empty() || name < found)) found = name;
    }
    return found;
}

std::vector<std::string> components(std::string_view name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// The characters DOS reserves in a name: wildcards and what separates names on its command
// line and in its file control blocks. A path's "\" and "/" are separators, not part of a name.
constexpr std::string_view reserved = "\"*+,:;<=>?[]|";

bool starts_with_drive(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return false;
    const char letter = name[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

struct OpenStream {
    std::FILE* stream;
    std::string name;  // as opened
};

std::vector<OpenStream>& open_streams() {
    static std::vector<OpenStream> streams;
    return streams;
}

std::string& last_failure() {
    static std::string text;
    return text;
}

std::string name_of(std::FILE* stream) {
    for (const auto& open : open_streams()) {
        if (open.stream == stream) return open.name;
    }
    return "the output file";
}

// What went wrong with `name`, for FILE ERROR's title and for stderr at exit.
void failed(const std::string& name, const Failure& why) {
    const std::string shown = without_controls(name);
    last_failure() = shown + ": " + why.text;
    report_at_exit(shown, why.text);
}

// An open that fails answers as std::fopen does: nullptr, with errno telling why.
std::FILE* refused(const std::string& name, const Failure& why) {
    failed(name, why);
    errno = why.error;
    return nullptr;
}

constexpr std::string_view not_dos_name =
    "not a DOS file name (no control characters, nor \" * + , : ; < = > ? [ ] |)";

}  // namespace

bool dos_accepts(std::string_view name) {
    if (starts_with_drive(name)) name.remove_prefix(2);  // the drive's colon is its own
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7F || reserved.find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string map_dos_name(std::string_view dos_name) {
    // The PC's letters beyond ASCII (é is 130) are the host's UTF-8, so that the file on disk
    // is named as the screen showed it.
    const std::string utf8 = cp437_to_utf8(dos_name);
    const std::string_view name = utf8;
    const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
    fs::path mapped = absolute ? fs::path("/") : fs::path();
    bool exists = true;  // once a component is missing, the rest is new and taken as given
    for (const std::string& part : components(name)) {
        std::string chosen = part;
        if (exists && part != "." && part != "..") {
            chosen = existing_entry(mapped.empty() ? fs::path(".") : mapped, part);
            if (chosen.empty()) {
                exists = false;
                chosen = part;
            }
        }
        mapped /= chosen;
    }
    return mapped.string();
}

std::FILE* fopen(const char* name, const char* mode) {
    if (!dos_accepts(name)) {  // DOS would not open it, so neither is it made here
        return refused(cp437_to_utf8(name), {EINVAL, std::string(not_dos_name)});
    }
    std::string host_mode;
    for (const char* m = mode; *m != '\0'; ++m) {
        if (*m != 't') host_mode += *m;  // text is the host's only mode
    }
    std::string mapped = map_dos_name(name);
    std::FILE* stream = std::fopen(mapped.c_str(), host_mode.c_str());
    if (stream == nullptr) return refused(mapped, errno_failure());
    at_shutdown(close_all_files);
    clear_exit_report(without_controls(mapped));
    last_failure().clear();
    open_streams().push_back({stream, std::move(mapped)});
    return stream;
}

// Flushed record by record, a full disk shows at the record that does not fit, not thousands of
// records later at the close; one system call a record is nothing beside a serial exchange.
// The record leaves in one write of its own, so what got out of it is known without looking
// at the file's size before every record.
bool write_line(std::FILE* stream, const char* line) {
    const int fd = ::fileno(stream);
    if (fd < 0) {  // a stream of the C library's own (a test's): what did not get out is dropped
        if (std::fprintf(stream, "%s\n", line) >= 0 && std::fflush(stream) == 0) return true;
        failed(name_of(stream), errno_failure());
        __fpurge(stream);
        return false;
    }
    if (std::fflush(stream) != 0) {  // nothing waits in it: records leave at once
        failed(name_of(stream), errno_failure());
        return false;
    }
    // The line and its end in one write, without a copy.
    const std::size_t length = std::strlen(line);
    const std::size_t size = length + 1;
    char newline[] = "\n";
    std::size_t out = 0;
    while (out < size) {
        std::array<iovec, 2> parts{};
        int count = 0;
        if (out < length) parts[count++] = {const_cast<char*>(line) + out, length - out};
        parts[count++] = {newline, 1};
        const ssize_t n = ::writev(fd, parts.data(), count);
        if (n > 0) {
            out += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            failed(name_of(stream), n == 0 ? Failure{0, "nothing written"} : errno_failure());
            break;
        }
    }
    if (out == size) return true;
    // What did get out is cut off again, so the file ends with its last whole record.
    struct stat now {};
    if (out > 0 && ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode)) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, now.st_size - static_cast<off_t>(out));
    }
    return false;
}

// A power cut takes whatever the page cache held: a record counts as written once it is here.
bool on_disk(std::FILE* stream) {
    if (std::fflush(stream) != 0) {
        failed(name_of(stream), errno_failure());
        return false;
    }
    const int fd = ::fileno(stream);
    if (fd < 0) return true;  // a stream of the C library's own (a test's)
    while (::fdatasync(fd) != 0) {
        if (errno == EINVAL || errno == EROFS) return true;  // a pipe or terminal: no disk
        if (errno != EINTR) {
            failed(name_of(stream), errno_failure());
            return false;
        }
    }
    return true;
}

bool reopen(std::FILE* stream) {
    const std::string name = name_of(stream);
    if (stream == stdout || !on_disk(stream)) return stream == stdout;
    const int fresh = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fresh < 0) {
        failed(name, errno_failure());
        return false;
    }
    // The same stream and descriptor from now on reach the file that has the name now.
    const bool moved = ::dup2(fresh, ::fileno(stream)) >= 0;
    if (!moved) failed(name, errno_failure());
    ::close(fresh);
    return moved;
}

std::FILE* standard_output() {
    at_shutdown(close_all_files);
    if (name_of(stdout) != "stdout") open_streams().push_back({stdout, "stdout"});
    return stdout;
}

int fclose(std::FILE* stream) {
    if (stream == nullptr) return EOF;
    const bool synced = on_disk(stream);
    const std::string name = name_of(stream);
    std::erase_if(open_streams(), [&](const OpenStream& open) { return open.stream == stream; });
    // stdout stays open: what else the program says goes there too.
    const int result = stream == stdout ? std::fflush(stream) : std::fclose(stream);
    if (result != 0) failed(name, errno_failure());
    return synced ? result : EOF;
}

void close_all_files() {
    std::vector<OpenStream> streams;
    streams.swap(open_streams());
    for (const auto& open : streams) {
        on_disk(open.stream);
        if (open.stream != stdout) std::fclose(open.stream);
    }
}

std::string last_file_failure() {
    return last_failure();
}

}  // namespace pc
