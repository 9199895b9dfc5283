// bench_pty_session: runs one program on a pseudo-terminal of its own, as a terminal would, and
// measures what it writes to the screen and when, for the screen figures of bench/run.
//
// Usage: bench_pty_session [--size=COLSxROWS] -- PROGRAM [ARGS...]
// The environment is passed on as it is (set TERM, HALVERN_COM1 ... before). Steps come on
// stdin, one per line; each prints one line of "key value" pairs on stdout:
//   send TEXT          types TEXT (escapes \e \r \n \t \\ \xHH); starts a new segment
//   quiet MS [LIMIT]   waits until the program has written nothing for MS ms (LIMIT ms at most)
//   text TEXT [LIMIT]  waits until the segment's output holds TEXT as it is
//   sleep MS           waits, reading what the program writes
//   report LABEL       the segment so far: bytes written, and the time from its start to the
//                      last byte, in ms (the program's start is the first segment)
//   mark LABEL         wall ms since the start, the program's CPU ms, its peak memory in kB
//   end LIMIT          SIGTERM, then waits for the end: exit status and peak memory (kB)
// A step that runs out of time prints "timeout" and ends the session with status 1.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

Clock::time_point after_ms(double ms) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double, std::milli>(ms));
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
            case 'e':
                out += '\x1b';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'x':
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A field of /proc/PID/status ("VmHWM"), in kB; 0 when the process is gone.
long status_kb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return 0;
}

// CPU time of the process so far, all threads, in ms (the scheduler's own account).
double cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
}

class Session {
  public:
    Session(int master, pid_t child) : master_(master), child_(child) {}

    bool run_step(const std::string& line);
    bool ended() const { return ended_; }

  private:
    // Reads what the program writes until `done` holds or `limit_ms` passes.
    template <class Done>
    bool pump(double limit_ms, Done done);
    bool read_some(int timeout_ms);

    int master_;
    pid_t child_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point segment_start_ = start_;
    Clock::time_point last_output_ = start_;
    std::string segment_;  // what the program wrote in this segment
    bool output_in_segment_ = false;
    bool ended_ = false;
};

bool Session::read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    last_output_ = Clock::now();
    output_in_segment_ = true;
    segment_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

template <class Done>
bool Session::pump(double limit_ms, Done done) {
    const auto deadline = after_ms(limit_ms);
    while (!done()) {
        const double left = ms_between(Clock::now(), deadline);
        if (left <= 0) return false;
        read_some(static_cast<int>(left < 1 ? 1 : left > 5 ? 5 : left));
    }
    return true;
}

bool Session::run_step(const std::string& line) {
    std::istringstream in(line);
    std::string step;
    in >> step;
    std::string rest;
    std::getline(in >> std::ws, rest);
    std::istringstream args(rest);
    if (step.empty() || step[0] == '#') return true;
    if (step == "send") {
        const std::string keys = unescape(rest);
        segment_start_ = Clock::now();
        segment_.clear();
        output_in_segment_ = false;
        return ::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }
    if (step == "quiet") {
        double quiet = 0, limit = 10000;
        args >> quiet >> limit;
        const bool ok = pump(limit, [&] {
            const auto since = output_in_segment_ ? last_output_ : segment_start_;
            return ms_between(since, Clock::now()) >= quiet;
        });
        if (!ok) std::cout << "timeout quiet " << quiet << std::endl;
        return ok;
    }
    if (step == "text") {
        std::string text = rest;
        double limit = 10000;
        if (const auto space = rest.rfind(' ');
            space != std::string::npos &&
            rest.find_first_not_of("0123456789", space + 1) == std::string::npos) {
            text = rest.substr(0, space);
            limit = std::stod(rest.substr(space + 1));
        }
        text = unescape(text);
        const bool ok = pump(limit, [&] { return segment_.find(text) != std::string::npos; });
        if (!ok) std::cout << "timeout text " << text << std::endl;
        return ok;
    }
    if (step == "sleep") {
        double ms = 0;
        args >> ms;
        pump(ms, [] { return false; });
        return true;
    }
    if (step == "report") {
        const double ms = output_in_segment_ ? ms_between(segment_start_, last_output_) : 0;
        std::cout << "report " << rest << " bytes " << segment_.size() << " ms " << ms << std::endl;
        return true;
    }
    if (step == "mark") {
        std::cout << "mark " << rest << " wall_ms " << ms_between(start_, Clock::now())
                  << " cpu_ms " << cpu_ms(child_) << " peak_kb " << status_kb(child_, "VmHWM")
                  << std::endl;
        return true;
    }
    if (step == "end") {
        double limit = 5000;
        args >> limit;
        ::kill(child_, SIGTERM);
        int status = 0;
        rusage usage{};
        const auto deadline = after_ms(limit);
        while (::wait4(child_, &status, WNOHANG, &usage) == 0) {
            if (Clock::now() > deadline) {
                ::kill(child_, SIGKILL);
                ::wait4(child_, &status, 0, &usage);
                std::cout << "timeout end" << std::endl;
                ended_ = true;
                return false;
            }
            read_some(5);
        }
        ended_ = true;
        std::cout << "end status "
                  << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status))
                  << " peak_kb " << usage.ru_maxrss << std::endl;
        return true;
    }
    std::cout << "unknown step " << step << std::endl;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    winsize size{25, 80, 0, 0};
    int first = 1;
    for (; first < argc && std::string(argv[first]) != "--"; ++first) {
        unsigned cols = 0, rows = 0;
        if (std::sscanf(argv[first], "--size=%ux%u", &cols, &rows) == 2) {
            size.ws_col = static_cast<unsigned short>(cols);
            size.ws_row = static_cast<unsigned short>(rows);
        }
    }
    if (first + 1 >= argc) {
        std::cerr << "usage: bench_pty_session [--size=COLSxROWS] -- PROGRAM [ARGS...]\n";
        return 2;
    }
    std::vector<std::string> steps;
    for (std::string line; std::getline(std::cin, line);) steps.push_back(line);

    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return 2;
    if (child == 0) {
        ::execvp(argv[first + 1], argv + first + 1);
        std::perror(argv[first + 1]);
        _exit(127);
    }
    Session session(master, child);
    int status = 0;
    for (const std::string& step : steps) {
        if (!session.run_step(step)) {
            status = 1;
            break;
        }
    }
    if (!session.ended()) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return status;
}
