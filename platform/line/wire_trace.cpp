#include "platform/line/wire_trace.hpp"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/due_steps.hpp"
#include "platform/exit_reports.hpp"
#include "platform/failure.hpp"
#include "platform/hex_digits.hpp"
#include "platform/line/pause_rule.hpp"
#include "platform/monotonic_clock.hpp"
#include "platform/shutdown_steps.hpp"

namespace pc {
namespace {

constexpr int reads_per_idle_look = 256;  // status reads between two looks at the clock
constexpr std::size_t file_buffer = 1 << 16;
constexpr std::int64_t due_margin = 1'000'000;  // past the pause, so the look finds it over

void look_at_trace();

std::string stamp(std::int64_t since_start) {
    const std::int64_t ms = since_start / nanoseconds_per_millisecond;
    char text[32];
    std::snprintf(text, sizeof text, "%4lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

// Everything passes on to the line; what crosses it is written to the trace.
class TracedLine final : public LineBackend {
  public:
    TracedLine(LineBackend& line, std::shared_ptr<WireTrace> trace, int com)
        : line_(line), trace_(std::move(trace)), com_(com) {}

    void configure(const LineParams& params) override {
        trace_->settings(com_, params);
        line_.configure(params);
    }
    void set_modem_lines(bool dtr, bool rts) override { line_.set_modem_lines(dtr, rts); }
    std::uint8_t line_status() override {
        if (--reads_to_look_ == 0) {
            reads_to_look_ = reads_per_idle_look;
            trace_->idle();
        }
        return line_.line_status();
    }
    // A read that finds nothing new repeats the last byte; only a byte taken from the line
    // is traced.
    std::uint8_t receive() override {
        const std::uint64_t before = line_.bytes_taken();
        const std::uint8_t value = line_.receive();
        if (line_.bytes_taken() != before) traced(Direction::received, value);
        return value;
    }
    // After the line has had it: a device opened by this byte, or a connection made, sent it.
    void transmit(std::uint8_t byte) override {
        line_.transmit(byte);
        traced(Direction::sent, byte, line_.line_up());
    }
    bool line_up() const override { return line_.line_up(); }
    std::uint64_t bytes_taken() const override { return line_.bytes_taken(); }
    void expect_status_reads(std::uint32_t reads) override { line_.expect_status_reads(reads); }
    void expect_received_bytes(std::uint32_t bytes) override { line_.expect_received_bytes(bytes); }

  private:
    // A program that stops polling (its reply is in, it waits for a key) still sees the burst
    // written once its pause is over: the waits run the look that the status reads would.
    void traced(Direction direction, std::uint8_t value, bool sent = true) {
        trace_->byte(com_, direction, value, sent);
        run_when_due(look_at_trace, monotonic_now() + trace_->gap(com_) + due_margin);
    }

    LineBackend& line_;
    std::shared_ptr<WireTrace> trace_;  // the file stays open while a port still writes to it
    int com_;
    int reads_to_look_ = reads_per_idle_look;
};

// The process's trace: opened at the first traced_line after HALVERN_TRACE was read.
struct Shared {
    TraceClock clock = monotonic_now;
    bool looked = false;
    std::shared_ptr<WireTrace> trace;
};

Shared& shared() {
    static Shared state;
    return state;
}

void look_at_trace() {
    if (shared().trace) shared().trace->idle();
}

void end_open_line() {
    if (shared().trace) shared().trace->end_line();
}

std::shared_ptr<WireTrace> open_trace() {
    Shared& s = shared();
    if (s.looked) return s.trace;
    s.looked = true;
    const char* path = std::getenv("HALVERN_TRACE");
    if (path == nullptr || *path == '\0') return nullptr;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) {
        const Failure why = errno_failure();
        report_at_exit(std::string("HALVERN_TRACE=") + path + ": " + why.text);
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, file_buffer);
    s.trace = std::make_shared<WireTrace>(file, s.clock);
    const std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    s.trace->heading(std::string(program_invocation_short_name) + " " + date);
    at_shutdown(end_open_line);  // an orderly end, a signal included, writes the last burst
    return s.trace;
}

}  // namespace

WireTrace::WireTrace(std::FILE* file, TraceClock clock)
    : file_(file), clock_(clock), start_(clock()) {}

WireTrace::~WireTrace() {
    end_line();
    std::fclose(file_);
}

void WireTrace::heading(const std::string& text) {
    end_line();
    write("# " + text + "\n");
}

void WireTrace::settings(int com, const LineParams& params) {
    end_line();
    if (com >= 1 && com < static_cast<int>(bps_.size())) bps_[com] = params.bits_per_second;
    char text[64];
    std::snprintf(text, sizeof text, " COM%d = %u %d%c%d\n", com, params.bits_per_second,
                  params.data_bits, params.parity, params.stop_bits);
    write(stamp(clock_() - start_) + text);
}

void WireTrace::note(int com, const std::string& text) {
    end_line();
    write(stamp(clock_() - start_) + " COM" + std::to_string(com) + " # " + text + "\n");
}

// The chip's own pause: a program that leaves the line that long has ended its burst.
std::int64_t WireTrace::gap(int com) const {
    return pause_limit(com >= 1 && com < static_cast<int>(bps_.size()) ? bps_[com] : 0);
}

void WireTrace::byte(int com, Direction direction, std::uint8_t value, bool sent) {
    const std::int64_t at = clock_();
    const bool goes_on = !bytes_.empty() && com == com_ && direction == direction_ &&
                         sent == sent_ && at - last_at_ <= gap(com) &&
                         bytes_.size() < max_line_bytes;
    if (!goes_on) {
        end_line();
        com_ = com;
        direction_ = direction;
        sent_ = sent;
        first_at_ = at;
    }
    last_at_ = at;
    bytes_.push_back(static_cast<char>(value));
}

void WireTrace::idle() {
    if (!bytes_.empty() && clock_() - last_at_ > gap(com_)) end_line();
}

void WireTrace::end_line() {
    if (bytes_.empty()) return;
    std::string text = stamp(first_at_ - start_);
    text += " COM" + std::to_string(com_) + " " + static_cast<char>(direction_);
    for (const char c : bytes_) {
        const auto b = static_cast<unsigned char>(c);
        text += {' ', hex_digit(b >> 4), hex_digit(b)};
    }
    text += "  |";
    for (const char c : bytes_) text += c >= 0x20 && c < 0x7F ? c : '.';
    text += sent_ ? "|\n" : "|  not sent\n";
    bytes_.clear();
    write(text);
}

void WireTrace::write(const std::string& text) {
    std::fputs(text.c_str(), file_);
    std::fflush(file_);
}

std::unique_ptr<LineBackend> traced_line(LineBackend& line, int com) {
    auto trace = open_trace();
    if (!trace) return nullptr;
    return std::make_unique<TracedLine>(line, std::move(trace), com);
}

void close_wire_trace() {
    shared().trace.reset();
    shared().looked = false;
}

void trace_note(int com, const std::string& text) {
    if (shared().trace) shared().trace->note(com, text);
}

void use_trace_clock(TraceClock clock) {
    shared().clock = clock != nullptr ? clock : monotonic_now;
}

}  // namespace pc
