// The receive trigger on a folder laid out like sysfs, for the pseudo-terminal's device number.
#include "platform/line/rx_trigger.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pty_fixture.hpp"

namespace {

using namespace uart_test;

// Opening the pseudo-terminal's slave gives a real character device number, and the temporary
// folder gets a matching dev/char/major:minor entry, so a pair of 136 and 3 ends in
// dev/char/136:3. The trigger file itself does not exist until set() is called.
struct FakeUart {
    FakeUart() {
        fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY);
        struct stat info {};
        ::fstat(fd, &info);
        folder = dir / "dev" / "char" /
                 (std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev)));
        std::filesystem::create_directories(folder);
    }
    ~FakeUart() { ::close(fd); }
    FakeUart(const FakeUart&) = delete;
    FakeUart& operator=(const FakeUart&) = delete;

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // trigger looks at it.
    void set(const std::string& text) const { std::ofstream(folder / "rx_trig_bytes") << text; }
    std::string trigger() const {
        std::stringstream text;
        text << std::ifstream(folder / "rx_trig_bytes").rdbuf();
        return text.str();
    }

    Pty pty;
    TempDir dir{"rx-trigger"};
    std::filesystem::path folder;
    int fd = -1;
};

// The seed ends in a newline and the restored value has none, so reading "8" shows that the file
// was really rewritten. The second round shows that one object can take again after giving back.
TEST(RxTrigger, OneByteWhileHeldTheOldValueBackAtEveryLetGo) {
    FakeUart uart;
    uart.set("8\n");
    pc::RxTrigger trigger(uart.dir.path().string());
    for (int open = 0; open < 2; ++open) {
        trigger.take(uart.fd, 1);
        EXPECT_EQ(uart.trigger(), "1");
        trigger.give_back();
        EXPECT_EQ(uart.trigger(), "8");
    }
    trigger.take(uart.fd, 1);
    EXPECT_EQ(uart.trigger(), "1");
}

// The newline is the witness here: writing the value again would leave "1" without it.
TEST(RxTrigger, LeftAloneWhereAlreadyOneOrAbsent) {
    FakeUart uart;
    uart.set("1\n");
    {
        pc::RxTrigger trigger(uart.dir.path().string());
        trigger.take(uart.fd, 1);
    }
    EXPECT_EQ(uart.trigger(), "1\n");  // not written at all
    std::filesystem::remove(uart.folder / "rx_trig_bytes");
    {
        pc::RxTrigger trigger(uart.dir.path().string());
        trigger.take(uart.fd, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(uart.folder / "rx_trig_bytes"));
}

// The inner scope runs the destructor while the folder still exists, with no call to give_back().
TEST(RxTrigger, DestroyedWhileHeldGivesBack) {
    FakeUart uart;
    uart.set("14\n");
    {
        pc::RxTrigger trigger(uart.dir.path().string());
        trigger.take(uart.fd, 1);
        EXPECT_EQ(uart.trigger(), "1");
    }
    EXPECT_EQ(uart.trigger(), "14");
}

}  // namespace
