// The real port over a pseudo-terminal whose other side the test holds: what
// counts as not yet sent, and how far writes may run ahead of the line.

#include "platform/qt_serial_port.h"
#include "platform/com_map.h"
#include "platform/qt_runtime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>

#include <string>
#include <vector>

namespace {

constexpr int kCom = 7;
constexpr int kQueue = 1000;
// Far more than any kernel's pseudo-terminal buffer (a few 10 KiB).
constexpr int kMaxFill = 1 << 20;
// Real time for the port to hand its own buffer on once the line is read.
constexpr int kDrainLimitMs = 5000;

class QtSerialPortOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        char name[256];
        ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
        system = std::make_unique<platform::QtSerialSystem>(
            rt, platform::ComPortMap::parse(std::to_string(kCom) + "=" + name));
        port = system->createPort();
        ASSERT_TRUE(port->open(kCom, platform::LineSettings{}, kQueue, kQueue))
            << port->errorText();
    }
    void TearDown() override {
        port.reset();
        if (master >= 0) ::close(master);
    }

    // Everything the line carried so far, as the device at the other end reads it.
    size_t readLine() {
        size_t total = 0;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            total += static_cast<size_t>(n);
        return total;
    }

    platform::QtRuntime rt;
    int master = -1;
    std::unique_ptr<platform::QtSerialSystem> system;
    std::unique_ptr<platform::SerialPort> port;
};

// A pseudo-terminal puts written bytes straight into the other side's input,
// and its driver reports an empty output queue (TIOCOUTQ 0): they have left.
TEST_F(QtSerialPortOnPty, BytesTheTerminalTookAreNotCountedAsUnsent) {
    const std::string text(600, 'a');
    EXPECT_EQ(port->write(text), 600);
    EXPECT_EQ(port->bytesToSend(), 0);
    EXPECT_EQ(port->writeSpace(), kQueue);
    EXPECT_EQ(readLine(), 600u);
}

// Nobody reads the other side: once the terminal is full, the port's own
// buffer fills up to the transmit queue's size and no further, and every
// byte taken reaches the line once it is read again.
TEST_F(QtSerialPortOnPty, WritesStopAtTheQueueSizeWhileTheLineIsBlocked) {
    const std::vector<uint8_t> block(kQueue / 4, 'b');
    int accepted = 0, maxUnsent = 0;
    for (int taken = 1; taken > 0 && accepted < kMaxFill;) {
        taken = port->write(block.data(), static_cast<int>(block.size()));
        accepted += taken;
        maxUnsent = std::max(maxUnsent, port->bytesToSend());
    }
    ASSERT_LT(accepted, kMaxFill) << "the terminal never filled";
    EXPECT_EQ(maxUnsent, kQueue);
    EXPECT_EQ(port->bytesToSend(), kQueue);
    EXPECT_EQ(port->writeSpace(), 0);

    size_t carried = readLine();
    const int64_t end = rt.nowMs() + kDrainLimitMs;
    while (port->bytesToSend() > 0 && rt.nowMs() < end) {
        rt.processMessages();
        carried += readLine();
    }
    carried += readLine();
    EXPECT_EQ(port->bytesToSend(), 0);
    EXPECT_EQ(carried, static_cast<size_t>(accepted));
}

}  // namespace
