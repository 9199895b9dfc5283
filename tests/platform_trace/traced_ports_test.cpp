// HALVERN_TRACE on the COM ports: what a program's exchanges leave in the trace file, on the
// in-process line and on a pseudo-terminal; a file that cannot be opened; no trace when unset.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/com_ports.hpp"
#include "platform/due_steps.hpp"
#include "platform/exit_reports.hpp"
#include "platform/line/peer_backend.hpp"
#include "platform/line/wire_trace.hpp"
#include "platform_line/com_fixture.hpp"
#include "platform_line/pty_fixture.hpp"

namespace {

using namespace uart_test;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t poll_limit = 30000;
const Bytes request = {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD};
const Bytes reply = {0xFE, 0xFE, 0xE0, 0x9E, 0x7F, 0x09, 'T', 'R', 'L', 0xFD};

// A trace clock that stands still, so no burst is split by a slow moment of the machine.
std::int64_t frozen_clock() {
    return 0;
}

// HALVERN_TRACE set (or unset) for the life of the object, every port back to power-on around.
struct TraceEnvironment {
    explicit TraceEnvironment(const char* value) {
        pc::use_trace_clock(frozen_clock);
        if (value != nullptr) {
            ::setenv("HALVERN_TRACE", value, 1);
        } else {
            ::unsetenv("HALVERN_TRACE");
        }
        pc::reset_uarts();
        pc::take_exit_reports();
    }
    ~TraceEnvironment() {
        pc::reset_uarts();
        pc::use_trace_clock(nullptr);
        ::unsetenv("HALVERN_TRACE");
        pc::take_exit_reports();
    }
    TraceEnvironment(const TraceEnvironment&) = delete;
    TraceEnvironment& operator=(const TraceEnvironment&) = delete;
};

// An instrument that answers a frame ending in FD with `reply`, a few status reads later.
struct Answerer final : pc::Peer {
    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override {
        if (byte != 0xFD) return;
        for (const std::uint8_t b : reply) line.send(b, 3);
    }
};

// A bus that echoes every byte, as a CI-V bus does.
struct Echo final : pc::Peer {
    void from_pc(std::uint8_t byte, pc::PeerBackend& line) override { line.send(byte); }
};

void send(const Bytes& bytes) {
    for (const std::uint8_t b : bytes) {
        ASSERT_TRUE(wait_for(com1, pc::LSR_THRE, poll_limit));
        pc::outportb(com1, b);
    }
}

Bytes receive(std::size_t count) {
    Bytes got;
    while (got.size() < count && wait_for(com1, pc::LSR_DR, 500000)) {
        got.push_back(pc::inportb(com1));
    }
    return got;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The trace's lines with their time stamps checked and taken off.
std::vector<std::string> untimed_lines(const std::string& text) {
    static const std::regex timed(R"(^   0\.000( COM\d [=<>#] .*)$)");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        static const std::regex heading(R"(^# \S+ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)");
        if (std::regex_match(line, heading)) {
            lines.push_back("#");
        } else if (std::regex_match(line, m, timed)) {
            lines.push_back(m[1]);
        } else {
            lines.push_back("bad line: " + line);
        }
    }
    return lines;
}

// What the program tells of its waits reaches the line behind the trace as it would without.
TEST(TracedPorts, WhatTheProgramTellsOfItsWaitsReachesTheLineBehind) {
    struct Told final : pc::LineBackend {
        void configure(const pc::LineParams&) override {}
        void set_modem_lines(bool, bool) override {}
        std::uint8_t line_status() override { return pc::LSR_THRE | pc::LSR_TEMT; }
        std::uint8_t receive() override { return 0; }
        void transmit(std::uint8_t) override {}
        std::uint64_t bytes_taken() const override { return 0; }
        void expect_status_reads(std::uint32_t reads) override { polls = reads; }
        void expect_received_bytes(std::uint32_t bytes) override { reply = bytes; }
        std::uint32_t polls = 0;
        std::uint32_t reply = 0;
    };
    TempDir dir;
    TraceEnvironment env((dir / "trace.txt").c_str());
    Told line;
    pc::attach_line(1, &line);
    pc::expect_status_reads(com1 + pc::LSR, 30000);
    pc::expect_received_bytes(com1, 12);
    EXPECT_EQ(line.polls, 30000U);
    EXPECT_EQ(line.reply, 12U);
}

TEST(TracedPorts, ARequestAndItsReplyOnTheInProcessLineAreOneLineEach) {
    TempDir dir;
    const auto trace = dir / "trace.txt";
    for (int run = 1; run <= 2; ++run) {  // a second run appends to the first
        TraceEnvironment env(trace.c_str());
        Answerer peer;
        pc::PeerBackend line(peer);
        pc::attach_line(1, &line);
        program_port(com1, 12);
        pc::inportb(com1);  // the flush read finds nothing: nothing is traced
        send(request);
        ASSERT_EQ(receive(reply.size()), reply);
        pc::inportb(com1);  // the last byte again: not traced either
        send({0xFE});
        const std::vector<std::string> written = {
            "#",
            " COM1 = 9600 8N1",
            " COM1 > FE FE 9E E0 7F 09 FD  |.......|",
            " COM1 < FE FE E0 9E 7F 09 54 52 4C FD  |......TRL.|",
        };
        std::vector<std::string> expected;
        for (int r = 1; r <= run; ++r) {
            expected.insert(expected.end(), written.begin(), written.end());
            if (r < run) expected.push_back(" COM1 > FE  |.|");
        }
        EXPECT_EQ(untimed_lines(read_text(trace)), expected)
            << "each line is in the file as soon as it ends";
    }
    EXPECT_EQ(untimed_lines(read_text(trace)).back(), " COM1 > FE  |.|")
        << "the open line is written when the ports are closed";
}

// The program has its reply and stops polling: it waits for a key, as at a dialog. The reply
// is in the file once its pause is over, not only when the next exchange begins.
TEST(TracedPorts, AReplyIsWrittenOnceItsPauseIsOverWhileTheProgramWaitsForAKey) {
    using Clock = std::chrono::steady_clock;
    TempDir dir;
    const auto trace = dir / "trace.txt";
    TraceEnvironment env(trace.c_str());
    pc::use_trace_clock(nullptr);  // real time: the pause must really pass
    Answerer peer;
    pc::PeerBackend line(peer);
    pc::attach_line(1, &line);
    program_port(com1, 12);
    send(request);
    ASSERT_EQ(receive(reply.size()), reply);
    const auto reply_end = Clock::now();
    // What the terminal's key wait does: block until the next due step, run it, block again.
    for (int due = pc::run_due_steps(); due >= 0; due = pc::run_due_steps()) {
        EXPECT_LE(due, 20) << "the wait would block past the pause";
        std::this_thread::sleep_for(std::chrono::milliseconds(due));
    }
    const auto waited = Clock::now() - reply_end;
    EXPECT_NE(read_text(trace).find(" COM1 < FE FE E0 9E 7F 09 54 52 4C FD  |......TRL.|\n"),
              std::string::npos)
        << read_text(trace);
    EXPECT_LT(waited, std::chrono::milliseconds(50));
}

TEST(TracedPorts, OnAnEchoingBusEachDirectionChangeStartsALine) {
    TempDir dir;
    const auto trace = dir / "trace.txt";
    {
        TraceEnvironment env(trace.c_str());
        Echo peer;
        pc::PeerBackend line(peer);
        pc::attach_line(1, &line);
        for (const std::uint8_t b : {0xFE, 0x05, 0xFD}) {
            send({b});
            ASSERT_EQ(receive(1), Bytes{b});
        }
    }
    EXPECT_EQ(
        untimed_lines(read_text(trace)),
        (std::vector<std::string>{"#", " COM1 > FE  |.|", " COM1 < FE  |.|", " COM1 > 05  |.|",
                                  " COM1 < 05  |.|", " COM1 > FD  |.|", " COM1 < FD  |.|"}));
}

TEST(TracedPorts, OnADeviceTheTraceShowsWhatWentOutAndWhatTheProgramRead) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    TempDir dir;
    const auto trace = dir / "trace.txt";
    ::setenv("HALVERN_COM1", pty.slave().c_str(), 1);
    {
        TraceEnvironment env(trace.c_str());
        program_port(com1, 12);
        Bytes heard;
        std::thread far_end([&] {  // the request leaves once the program waits for the reply
            heard = pty.read(2);
            pty.write({'O', 'K', '\r'});
        });
        send({'V', '\r'});
        EXPECT_EQ(receive(3), (Bytes{'O', 'K', '\r'}));
        far_end.join();
        EXPECT_EQ(heard, (Bytes{'V', '\r'}));
        pc::inportb(com1);  // nothing new
    }
    ::unsetenv("HALVERN_COM1");
    EXPECT_EQ(untimed_lines(read_text(trace)),
              (std::vector<std::string>{"#", " COM1 = 9600 8N1", " COM1 # took " + pty.slave(),
                                        " COM1 > 56 0D  |V.|", " COM1 < 4F 4B 0D  |OK.|"}));
}

// A request written while the device cannot be opened went nowhere, and its line says so.
TEST(TracedPorts, BytesWrittenWhileTheDeviceIsNotOpenAreMarkedNotSent) {
    TempDir dir;
    const auto trace = dir / "trace.txt";
    const auto device = dir / "line";
    ::setenv("HALVERN_COM1", device.c_str(), 1);
    {
        TraceEnvironment env(trace.c_str());
        program_port(com1, 12);
        send(request);
        pc::inportb(com1 + 5);
    }
    ::unsetenv("HALVERN_COM1");
    EXPECT_EQ(untimed_lines(read_text(trace)),
              (std::vector<std::string>{"#", " COM1 = 9600 8N1",
                                        " COM1 > FE FE 9E E0 7F 09 FD  |.......|  not sent"}));
}

TEST(TracedPorts, ATraceFileThatCannotBeOpenedIsToldAtExitAndTheLineStillWorks) {
    TempDir dir;
    const std::string path = (dir / "no-such-folder/trace.txt").string();
    TraceEnvironment env(path.c_str());
    Answerer peer;
    pc::PeerBackend line(peer);
    for (int n = 1; n <= 4; ++n) pc::attach_line(n, &line);
    program_port(com1, 12);
    send(request);
    EXPECT_EQ(receive(reply.size()), reply);
    EXPECT_EQ(pc::take_exit_reports(),
              std::vector<std::string>{"HALVERN_TRACE=" + path + ": No such file or directory"});
}

TEST(TracedPorts, WithoutHalvernTraceNothingIsWritten) {
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        TempDir dir;
        const auto before = std::filesystem::current_path();
        std::filesystem::current_path(dir / ".");
        {
            TraceEnvironment env(value);
            Answerer peer;
            pc::PeerBackend line(peer);
            pc::attach_line(1, &line);
            program_port(com1, 12);
            send(request);
            EXPECT_EQ(receive(reply.size()), reply);
            EXPECT_TRUE(pc::take_exit_reports().empty());
        }
        std::filesystem::current_path(before);
        EXPECT_TRUE(std::filesystem::is_empty(dir / ".")) << (value ? "empty" : "unset");
    }
}

}  // namespace
