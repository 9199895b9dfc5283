// The COM table: port addresses onto the four register cores, and the line behind each.
#include <array>
#include <memory>
#include <string>

#include "platform/com/com_bases.hpp"
#include "platform/com/com_devices.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/job_stop.hpp"
#include "platform/keys_idle.hpp"
#include "platform/line/real_line.hpp"
#include "platform/line/tty_far_end.hpp"
#include "platform/line/wire_trace.hpp"
#include "platform/network/network_address.hpp"
#include "platform/network/network_link.hpp"
#include "platform/port_trouble.hpp"
#include "platform/shutdown_steps.hpp"
#include "platform/uart/uart8250.hpp"

namespace pc {
namespace {

constexpr std::uint16_t register_span = 8;

struct ComPort {
    Uart8250 uart;
    // The tty or network port, unless a test's line is attached.
    std::unique_ptr<RealLine> device;
    // The line seen through the wire trace, when on.
    std::unique_ptr<LineBackend> traced;
};

// Constant-initialized, so that a status read finds it without a guard.
constinit std::array<ComPort, com_bases.size()> table{};

std::array<ComPort, com_bases.size()>& ports() {
    return table;
}

// Puts `line` behind COMn, through the wire trace when HALVERN_TRACE asks for one.
void connect(ComPort& com, int n, LineBackend* line) {
    detail::polled_status_port = 0;
    detail::polled_uart = nullptr;
    com.uart.attach(nullptr);
    com.traced = line != nullptr ? traced_line(*line, n) : nullptr;
    com.uart.attach(com.traced ? com.traced.get() : line);
}

// Bytes a program wrote and then stopped using its port for (a key ended the exchange) leave a
// byte time after the first of them, from its key wait or pause.
void deliver_held_bytes() {
    for (ComPort& com : table) {
        if (com.device) com.device->deliver_held();
    }
}

// The device behind COMn at its first use. Kept out of port_at, which every register access
// but a status loop's goes through and which is small enough to be inlined without it.
[[gnu::noinline]] void open_device(ComPort& com, int n) {
    const std::string where = com_device_path(n);
    const std::string name = com_port_name(n);
    if (const auto address = parse_network_address(where)) {
        com.device = std::make_unique<RealLine>(
            std::make_unique<NetworkLink>(*address, port_label(name, where), n),
            deliver_held_bytes);
    } else {
        com.device = std::make_unique<RealLine>(std::make_unique<TtyFarEnd>(where, name, n),
                                                deliver_held_bytes);
    }
    connect(com, n, com.device.get());
    // Each take raises DTR and RTS (Linux does at every open): an owner whose instrument minds
    // it keeps the port for the run, a stop (Ctrl-Z) included, instead.
    const bool keep = keep_ports();
    when_keys_idle(keep ? nullptr : let_go_of_ports);
    at_shutdown(let_go_of_ports);  // a program ended by a signal leaves no lock behind either
    if (!keep) at_stop(let_go_of_ports, nullptr);  // nor one stopped: taken again at its next use
}

// The port whose registers include `port`, with its line in place; nullptr when none does.
ComPort* port_at(std::uint16_t port, unsigned& offset) {
    for (std::size_t i = 0; i < com_bases.size(); ++i) {
        const unsigned o = static_cast<std::uint16_t>(port - com_bases[i]);
        if (o >= register_span) continue;
        offset = o;
        ComPort& com = table[i];
        if (com.uart.line() == nullptr) open_device(com, static_cast<int>(i) + 1);
        return &com;
    }
    return nullptr;
}

}  // namespace

namespace detail {

constinit std::uint16_t polled_status_port = 0;
constinit Uart8250* polled_uart = nullptr;

// Any register but the line status one a status loop polls; out of line, so that inportb
// stays a few instructions.
std::uint8_t read_port(std::uint16_t port) {
    unsigned offset = 0;
    ComPort* com = port_at(port, offset);
    if (com == nullptr) return 0xFF;
    if (offset == LSR) {
        polled_status_port = port;
        polled_uart = &com->uart;
    }
    return com->uart.read(offset);
}

}  // namespace detail

void outportb(std::uint16_t port, std::uint8_t value) {
    unsigned offset = 0;
    ComPort* com = port_at(port, offset);
    if (com != nullptr) com->uart.write(offset, value);
}

void expect_status_reads(std::uint16_t port, std::uint32_t reads) {
    unsigned offset = 0;
    ComPort* com = port_at(port, offset);
    if (com != nullptr && offset == LSR && com->uart.line() != nullptr) {
        com->uart.line()->expect_status_reads(reads);
    }
}

void expect_received_bytes(std::uint16_t port, std::uint32_t bytes) {
    unsigned offset = 0;
    ComPort* com = port_at(port, offset);
    if (com != nullptr && offset == RBR && com->uart.line() != nullptr) {
        com->uart.line()->expect_received_bytes(bytes);
    }
}

// A program waiting for a key uses no port: each is free for other programs until its next use.
void let_go_of_ports() {
    for (ComPort& com : table) {
        if (com.device) com.device->let_go();
    }
}

void attach_line(int com, LineBackend* backend) {
    if (com < 1 || com > static_cast<int>(com_bases.size())) return;
    ComPort& port = ports()[static_cast<std::size_t>(com - 1)];
    connect(port, com, backend);  // nullptr: the device is created again at the next access
    port.device.reset();
}

int com_of_base(std::uint16_t base) {
    for (std::size_t i = 0; i < com_bases.size(); ++i) {
        if (com_bases[i] == base) return static_cast<int>(i) + 1;
    }
    return 0;
}

void reset_uarts() {
    for (ComPort& port : ports()) {
        connect(port, 0, nullptr);
        port.uart.reset();
        port.device.reset();
    }
    close_wire_trace();
}

}  // namespace pc
