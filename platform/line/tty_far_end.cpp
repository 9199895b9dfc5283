#include "platform/line/tty_far_end.hpp"

#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/line/system_console.hpp"
#include "platform/line/tty.hpp"
#include "platform/line/wire_trace.hpp"
#include "platform/port_trouble.hpp"

namespace pc {
namespace {

// The one form of the reason, with the holder where a lock file names it.
std::string in_use_reason(int pid) {
    std::string reason = "in use by another program";
    if (pid != 0) reason += " (PID " + std::to_string(pid) + ")";
    return reason;
}

// Whether the device belongs to the dialout group, as serial ports do (a pseudo-terminal's
// link does not: there the group would be no help).
bool dialout_device(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    const group* owner = ::getgrgid(info.st_gid);
    return owner != nullptr && std::strcmp(owner->gr_name, "dialout") == 0;
}

// What a person can do about it, where that is known.
Failure open_failure(Failure failure, const std::string& path) {
    if (failure.error == EACCES && dialout_device(path)) {
        failure.text = "Permission denied — is the user in the dialout group?";
    } else if (failure.error == ENOTTY) {
        failure.text = "not a serial device";
    } else if (failure.error == EBUSY) {
        failure.text = in_use_reason(0);
    }
    return failure;
}

}  // namespace

TtyFarEnd::TtyFarEnd(std::string path, std::string name, int com)
    : path_(std::move(path)),
      name_(std::move(name)),
      source_(port_label(name_, path_)),
      com_(com) {}

TtyFarEnd::~TtyFarEnd() {
    deliver_held();
    close_line();
}

// The device opened for this program alone, or why it is not.
Result<void> TtyFarEnd::claim() {
    if (is_system_console(path_)) {
        return Failure{0, "the system console; map " + (name_.empty() ? "the port" : name_) +
                              " to the instrument's port"};
    }
    if (const int pid = lock_.take(path_); pid != 0) return Failure{EBUSY, in_use_reason(pid)};
    const Result<int> opened = tty_open(path_.c_str(), modem_);
    if (opened) {
        fd_ = *opened;
        return {};
    }
    lock_.release();
    return open_failure(opened.failure(), path_);
}

bool TtyFarEnd::ensure_open(Nanoseconds at) {
    if (fd_ >= 0) return true;
    if (!reopening_.may_try(at)) return false;
    // What is told at exit is the port's state then: the last open's reason, none once it works.
    if (const Result<void> claimed = claim(); !claimed) {
        reopening_.failed(at);
        set_port_trouble(source_, claimed.failure().text);
        return false;
    }
    clear_port_trouble(source_);
    reopening_.opened();
    ++opens_;
    trace_note(com_, "took " + path_);
    if (params_ && !tty_apply(fd_, *params_)) {
        close_line();
        return false;
    }
    // After the modem lines, set at the open itself: it raised DTR and RTS, up until set.
    low_latency_ = tty_ask_low_latency(fd_);
    rx_trigger_.take(fd_, com_);
    return true;
}

// Kept for the next open; the device is not opened for them.
void TtyFarEnd::configure(const LineParams& params, Nanoseconds /*at*/) {
    deliver_held();  // bytes written before the change leave at the old settings
    params_ = params;
    if (fd_ >= 0 && !tty_apply(fd_, params)) close_line();
}

void TtyFarEnd::set_modem_lines(bool dtr, bool rts, Nanoseconds /*at*/) {
    modem_ = {dtr, rts};
    if (fd_ >= 0 && !tty_set_modem_lines(fd_, dtr, rts)) close_line();
}

void TtyFarEnd::let_go(Nanoseconds /*at*/) {
    if (fd_ < 0) return;
    deliver_held();
    close_line();
    trace_note(com_, "let go of " + path_);
}

// After an error the device is opened again at the next use; what was received stays readable.
void TtyFarEnd::close_line() {
    if (fd_ >= 0) {
        rx_trigger_.give_back();
        if (low_latency_) tty_end_low_latency(fd_);
    }
    low_latency_ = false;
    tty_close(fd_);
    lock_.release();
    fd_ = -1;
    held_count_ = 0;
    refused_ = false;
}

std::size_t TtyFarEnd::pull(ReceiveBuffer& into, Nanoseconds /*at*/) {
    if (fd_ < 0) return 0;
    std::uint8_t chunk[read_chunk];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
        into.arrive(chunk, chunk + n);
        return static_cast<std::size_t>(n);
    }
    // An empty tty answers 0, not EAGAIN (VMIN and VTIME are 0), so 0 is no error: a far end
    // that is gone shows as EIO here or as POLLHUP in the wait.
    if (n < 0 && errno != EAGAIN && errno != EINTR) close_line();
    return 0;
}

void TtyFarEnd::deliver(Nanoseconds /*at*/) {
    deliver_held();
}

void TtyFarEnd::deliver_held() {
    if (fd_ < 0 || held_count_ == 0) return;
    const ssize_t n = ::write(fd_, held_.data(), held_count_);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            refused_ = true;
        } else {
            close_line();
        }
        return;
    }
    const auto sent = static_cast<std::ptrdiff_t>(n);
    std::copy(held_.begin() + sent, held_.begin() + static_cast<std::ptrdiff_t>(held_count_),
              held_.begin());
    held_count_ -= static_cast<std::size_t>(n);
    refused_ = held_count_ > 0;
}

short TtyFarEnd::poll_events() const {
    return watch_events(refused_);
}

// Bytes written back to back leave together once the program waits (deliver): the line's
// pace is the tty's to keep either way, and one write a request costs far less than one a byte.
void TtyFarEnd::send(std::uint8_t byte, Nanoseconds /*at*/) {
    if (fd_ < 0) return;  // no instrument is there: the byte is lost
    if (refused_) deliver_held();
    // A tty found full just now (by the delivery before this byte) costs no byte the program
    // saw room for: only a byte written while every place is taken replaces the last one.
    if (refused_ && held_count_ == held_.size()) {
        held_[held_count_ - 1] = byte;
        return;
    }
    held_[held_count_++] = byte;
    if (held_count_ == held_.size()) deliver_held();
}

}  // namespace pc
