// What is wrong with a port: named alike by the far end that finds it, the dialog's reason and
// the exit, kept as it stands, withdrawn once the port works.
#include "platform/port_trouble.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/com_devices.hpp"
#include "platform/com/com_ports.hpp"
#include "platform/exit_reports.hpp"
#include "platform/reasons/failure_reason.hpp"

namespace {

TEST(PortTrouble, APortIsNamedByItsComPortAndWhereItLeads) {
    struct Case {
        const char* name;
        const char* where;
        const char* label;
    };
    constexpr Case cases[] = {
        {"COM1", "/dev/ttyUSB0", "COM1 (/dev/ttyUSB0)"},
        {"COM4", "rfc2217://shack:2001", "COM4 (rfc2217://shack:2001)"},
        {"", "/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::port_label(c.name, c.where), c.label);
}

// The dialog's reason and the exit tell the trouble as it stands: a later one replaces it, a
// port that works tells nothing. Taking the exit's lines leaves the port's state as it is.
TEST(PortTrouble, TheTroubleAsItStandsIsWhatTheDialogAndTheExitTell) {
    pc::take_exit_reports();
    const std::string port = "COM3 (/dev/ttyS2)";
    pc::report_at_exit("HALVERN_TRACE=/x: Permission denied");
    pc::set_port_trouble(port, "No such file or directory");
    pc::set_port_trouble(port, "in use by another program");
    EXPECT_EQ(pc::port_trouble(port), port + ": in use by another program");
    EXPECT_EQ(pc::take_exit_reports(),
              (std::vector<std::string>{"HALVERN_TRACE=/x: Permission denied",
                                        port + ": in use by another program"}));
    EXPECT_EQ(pc::port_trouble(port), port + ": in use by another program");
    pc::set_port_trouble(port, "Input/output error");
    pc::clear_port_trouble(port);
    EXPECT_EQ(pc::port_trouble(port), "");
    EXPECT_EQ(pc::take_exit_reports(), std::vector<std::string>{});
}

// A far end behind the COM table keys its trouble by the very label the dialog asks for: a
// tty that cannot be opened and a network address that is none.
TEST(PortTrouble, TheFarEndsTroubleIsTheOneTheDialogFinds) {
    const char* const was = std::getenv("HALVERN_COM1");
    const std::string before = was != nullptr ? was : "";
    for (const char* where : {"/nonexistent-halvern/ttyS0", "tcp://shack:2001"}) {
        pc::map_com_device(1, where);
        pc::reset_uarts();
        pc::take_exit_reports();
        pc::outportb(0x3F8, 0x41);  // the first byte out opens the port
        const std::string label = std::string("COM1 (") + where + ")";
        ASSERT_EQ(pc::com_port_label(1), label);
        const std::string reason = pc::port_reason(0x3F8);
        EXPECT_TRUE(reason.starts_with(label + ": ")) << reason;
        EXPECT_EQ(pc::take_exit_reports(), std::vector<std::string>{reason}) << where;
        pc::reset_uarts();
        pc::clear_port_trouble(label);
    }
    if (before.empty()) {
        ::unsetenv("HALVERN_COM1");
    } else {
        pc::map_com_device(1, before);
    }
}

}  // namespace
