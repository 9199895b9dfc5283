// What register reads and writes do to the line behind a COM port.
#include <gtest/gtest.h>

#include <array>

#include "platform/uart/uart8250.hpp"
#include "platform_line/com_fixture.hpp"

namespace {

using namespace uart_test;

struct DivisorCase {
    // The line speed is 115200 divided by this: 12 gives 9600, 384 gives 300.
    std::uint16_t divisor;
    std::uint32_t bits_per_second;
};

constexpr std::array<DivisorCase, 6> divisor_cases = {{
    {12, 9600},
    {24, 4800},
    {48, 2400},
    {96, 1200},
    {384, 300},
    {6, 19200},
}};

TEST(UartRegisters, EachDivisorReachesTheLineOnceAs8N1AtItsSpeed) {
    for (const auto& c : divisor_cases) {
        // A new port for each divisor, so the count of one below belongs to this divisor alone.
        PeerPort port;
        program_port(com1, c.divisor);
        ASSERT_EQ(port.peer.lines.size(), 1u) << "divisor " << c.divisor;
        const pc::LineParams expected{c.bits_per_second, 8, 'N', 1};
        EXPECT_EQ(port.peer.lines[0], expected) << "divisor " << c.divisor;
        EXPECT_EQ(port.line.configurations(), 1);
    }
}

struct FormatCase {
    // The low two bits are the data bits less five, bit 2 asks for the longer stop, bit 3 turns
    // parity on, bit 4 makes it even and bit 5 holds it fixed. 0x1A is binary 11010: 7 data bits,
    // parity on and even, one stop bit. With bit 5 set, 0x2B gives mark and 0x3B space.
    std::uint8_t lcr;
    int data_bits;
    char parity;
    int stop_bits;
};

constexpr std::array<FormatCase, 8> format_cases = {{
    {0x00, 5, 'N', 1},
    {0x01, 6, 'N', 1},
    {0x02, 7, 'N', 1},
    {0x07, 8, 'N', 2},
    {0x0B, 8, 'O', 1},
    {0x1A, 7, 'E', 1},
    {0x2B, 8, 'M', 1},
    {0x3B, 8, 'S', 1},
}};

TEST(UartRegisters, LineControlGivesDataBitsParityAndStopBits) {
    for (const auto& c : format_cases) {
        PeerPort port;
        program_port(com1, 12, c.lcr);
        ASSERT_EQ(port.peer.lines.size(), 1u) << "LCR " << int{c.lcr};
        const pc::LineParams expected{9600, c.data_bits, c.parity, c.stop_bits};
        EXPECT_EQ(port.peer.lines[0], expected) << "LCR " << int{c.lcr};
    }
}

TEST(UartRegisters, FormatChangeWithLatchClosedIsAppliedAndRepeatsAreNot) {
    PeerPort port;
    program_port(com1, 12);
    pc::outportb(com1 + 3, 0x03);  // same format again
    pc::outportb(com1 + 3, 0x1A);  // 7E1
    // Two entries, from program_port and the change to 7E1; the repeated 0x03 between them must
    // add none, or index 1 would hold the wrong format.
    ASSERT_EQ(port.peer.lines.size(), 2u);
    EXPECT_EQ(port.peer.lines[1], (pc::LineParams{9600, 7, 'E', 1}));
}

TEST(UartRegisters, DivisorLatchOverlaysDataAndInterruptRegistersWhileOpen) {
    PeerPort port;
    // 0x83 is the latch bit 0x80 together with 8N1 (0x03). While it is set, offsets 0 and 1 hold
    // the divisor's low and high byte, here 0x0180 = 384.
    pc::outportb(com1 + 3, 0x83);
    pc::outportb(com1 + 0, 0x80);
    pc::outportb(com1 + 1, 0x01);
    EXPECT_EQ(pc::inportb(com1 + 0), 0x80);
    EXPECT_EQ(pc::inportb(com1 + 1), 0x01);
    EXPECT_TRUE(port.line.from_pc().empty()) << "a divisor byte is not sent";
    EXPECT_TRUE(port.peer.lines.empty()) << "nothing applied while the latch is open";
    // Closing the latch applies divisor and format together, so the line never sees a half-written
    // divisor. From here offset 1 is the interrupt enable register again.
    pc::outportb(com1 + 3, 0x03);
    pc::outportb(com1 + 1, 0x05);
    EXPECT_EQ(pc::inportb(com1 + 1), 0x05) << "IER";
    EXPECT_EQ(pc::inportb(com1 + 3), 0x03) << "LCR";
    ASSERT_EQ(port.peer.lines.size(), 1u);
    EXPECT_EQ(port.peer.lines[0].bits_per_second, 300u);
}

TEST(UartRegisters, ModemControlDrivesDtrAndRts) {
    struct Case {
        // Bit 0 is DTR and bit 1 is RTS. 0x0A also sets bit 3, which must read back but moves
        // neither line.
        std::uint8_t mcr;
        bool dtr;
        bool rts;
    };
    constexpr std::array<Case, 4> cases = {{
        {0x03, true, true},
        {0x01, true, false},
        {0x0A, false, true},
        {0x00, false, false},
    }};
    PeerPort port;
    for (const auto& c : cases) {
        pc::outportb(com1 + 4, c.mcr);
        EXPECT_EQ(port.line.dtr(), c.dtr) << "MCR " << int{c.mcr};
        EXPECT_EQ(port.line.rts(), c.rts) << "MCR " << int{c.mcr};
        EXPECT_EQ(pc::inportb(com1 + 4), c.mcr);
    }
    // Each of the four writes changes at least one of the two lines, so each one is told to the
    // peer.
    EXPECT_EQ(port.peer.modem_changes, 4);
}

TEST(UartRegisters, BytesTravelBothWaysInOrder) {
    PeerPort port;
    program_port(com1, 12);
    for (std::uint8_t b : {0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}) pc::outportb(com1, b);
    EXPECT_EQ(port.peer.bytes,
              (std::vector<std::uint8_t>{0xFE, 0xFE, 0x9E, 0xE0, 0x7F, 0x09, 0xFD}));
    // All three bytes are queued before the first read, so the loop below shows that they come out
    // in the order sent and that none is lost.
    for (std::uint8_t b : {0x41, 0x42, 0x43}) port.line.send(b);
    std::vector<std::uint8_t> got;
    while (wait_for(com1, pc::LSR_DR, 10)) got.push_back(pc::inportb(com1));
    EXPECT_EQ(got, (std::vector<std::uint8_t>{0x41, 0x42, 0x43}));
    EXPECT_EQ(pc::inportb(com1), 0x43) << "an empty receive buffer reads its last byte again";
}

TEST(UartRegisters, EachComBaseReachesItsOwnLine) {
    // Indexed by the COM number less one. The bases are not in falling order: COM3 at 0x3E8 lies
    // between COM1 and COM2.
    constexpr std::array<std::uint16_t, 4> bases = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
    for (int com = 1; com <= 4; ++com) {
        PeerPort port(com);
        const std::uint16_t base = bases[static_cast<std::size_t>(com - 1)];
        program_port(base, 24);
        pc::outportb(base, 0x55);
        ASSERT_EQ(port.peer.lines.size(), 1u) << "COM" << com;
        EXPECT_EQ(port.peer.lines[0].bits_per_second, 4800u);
        EXPECT_EQ(port.peer.bytes, std::vector<std::uint8_t>{0x55}) << "COM" << com;
        EXPECT_EQ(pc::inportb(base + 5) & pc::LSR_THRE, pc::LSR_THRE);
    }
}

TEST(UartRegisters, PortsOutsideTheComTableReadHighAndIgnoreWrites) {
    PeerPort port;
    // Several of these sit right at the edge of a port's eight registers: 0x3F7 is just below COM1
    // and 0x400 just past it, 0x3F0 just past COM3, 0x2F0 just past COM4. An address range one too
    // wide would fail here.
    for (std::uint16_t p : {0x3F7, 0x400, 0x2F0, 0x378, 0x0060, 0x3F0}) {
        EXPECT_EQ(pc::inportb(p), 0xFF) << std::hex << p;
        pc::outportb(p, 0x12);
    }
    EXPECT_TRUE(port.peer.bytes.empty());
    // Reads of foreign ports must not reach the line either, as a status read there would be
    // counted.
    EXPECT_EQ(port.line.status_reads(), 0u);
}

TEST(UartRegisters, ResetRestoresPowerOnStateAndLatchReadsBackZero) {
    PeerPort port;
    program_port(com1, 12);
    pc::outportb(com1 + 4, 0x03);
    pc::reset_uarts();
    pc::attach_line(1, &port.line);
    // LCR at zero also means the latch is closed, so the read of offset 1 below gives the
    // interrupt enable register and not the divisor.
    EXPECT_EQ(pc::inportb(com1 + 3), 0x00);
    EXPECT_EQ(pc::inportb(com1 + 4), 0x00);
    EXPECT_EQ(pc::inportb(com1 + 1), 0x00);
    EXPECT_EQ(pc::inportb(com1 + 2), pc::IIR_NO_INT);
    // Only the latch bit is set, to look at the divisor: both bytes are zero, where 12 had been
    // programmed before the reset.
    pc::outportb(com1 + 3, 0x80);
    EXPECT_EQ(pc::inportb(com1 + 0), 0x00);
    EXPECT_EQ(pc::inportb(com1 + 1), 0x00);
}

TEST(UartRegisters, LineAttachedToAProgrammedPortGetsItsSettings) {
    PeerPort first;
    program_port(com1, 6);
    pc::outportb(com1 + 4, 0x01);
    RecordingPeer peer;
    pc::PeerBackend second(peer);
    pc::attach_line(1, &second);
    // The second line was attached after all the register writes, so its one configuration can
    // only come from attaching: divisor 6 is 19200, and MCR 0x01 is DTR without RTS.
    ASSERT_EQ(peer.lines.size(), 1u);
    EXPECT_EQ(peer.lines[0].bits_per_second, 19200u);
    EXPECT_TRUE(second.dtr());
    EXPECT_FALSE(second.rts());
}

}  // namespace

// A line that answers status reads ahead: counts what reaches it, and hands out `ahead` reads
// of 0x20 at each status read.
struct AheadLine final : pc::LineBackend {
    std::uint32_t ahead = 0;
    int status_reads = 0;
    // The chip counts the reads down in this very object, through the pointer from
    // status_shortcut(), so the test can see how many are left.
    pc::StatusShortcut shortcut;
    void configure(const pc::LineParams&) override {}
    void set_modem_lines(bool, bool) override {}
    std::uint8_t line_status() override {
        ++status_reads;
        // Each status read that gets through renews the grant in full; it does not add to what was
        // left.
        shortcut = {ahead, pc::LSR_THRE};
        return pc::LSR_THRE;
    }
    std::uint8_t receive() override { return 0; }
    void transmit(std::uint8_t) override {}
    std::uint64_t bytes_taken() const override { return 0; }
    pc::StatusShortcut* status_shortcut() override { return &shortcut; }
};

TEST(UartRegisters, StatusReadsTheLineAnsweredAheadReachItNotAndEndWithIt) {
    pc::Uart8250 uart;
    AheadLine first;
    first.ahead = 3;
    uart.attach(&first);
    // The first read reaches the line and is granted three more, the fifth reaches it again, and
    // the eighth uses up the second grant: two reads at the line, none left over.
    for (int read = 0; read < 8; ++read) EXPECT_EQ(uart.read(pc::LSR), pc::LSR_THRE);
    EXPECT_EQ(first.status_reads, 2) << "one, three answered ahead, one, three more";
    EXPECT_EQ(first.shortcut.reads, 0u);
    // The ninth read finds the grant used up, asks the line and leaves three unused, which the
    // change of line below needs.
    uart.read(pc::LSR);
    EXPECT_EQ(first.shortcut.reads, 3u);

    AheadLine second;  // another line: the first one's answers are not the chip's any more
    second.ahead = 2;
    uart.attach(&second);
    uart.read(pc::LSR);
    // The first line still had three answers open, yet this read went to the new line. The old
    // count staying at three shows that the chip did not draw on it.
    EXPECT_EQ(second.status_reads, 1);
    EXPECT_EQ(first.shortcut.reads, 3u);
    uart.attach(nullptr);
    // With no line attached the transmitter reads as empty, so a program waiting to send does not
    // hang on the status.
    EXPECT_EQ(uart.read(pc::LSR), pc::LSR_THRE | pc::LSR_TEMT) << "no cable";
}
