// The byte trace between a simulated port and a device, on virtual time.

#include "sim/common/byte_trace.h"

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

constexpr int kCom = 2;

// Answers every "?" with "ok\r" at once.
class Responder : public platform::SerialDevice {
public:
    void receive(uint8_t byte) override {
        received += static_cast<char>(byte);
        if (byte == '?') line_->send(std::string("ok\r"));
    }
    std::string received;
};

class ByteTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("trace.txt").toStdString();
        const platform::Status opened = trace.appendToFile(path);
        ASSERT_TRUE(opened) << opened.reason();
        system.attach(kCom, trace);
        port = system.createPort();
        platform::LineSettings s;
        s.baud = 19200;  // a byte is 10 bits: 0.521 ms
        ASSERT_TRUE(port->open(kCom, s, 1024, 1024));
    }

    std::string fileText() {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir dir;
    std::string path;
    platform::VirtualRuntime rt;
    Responder device;
    sim::ByteTrace trace{device};
    platform::SimSerialSystem system{rt};
    std::unique_ptr<platform::SerialPort> port;
};

}  // namespace

TEST_F(ByteTraceTest, PassesBytesBothWaysAndWritesThemInBursts) {
    port->write(std::string("ab?"));
    rt.advance(20);
    EXPECT_EQ(device.received, "ab?");
    uint8_t reply[8] = {};
    ASSERT_EQ(port->read(reply, sizeof reply), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 3), "ok\r");

    // 20 bytes close together: one line of 16, one of 4.
    port->write(std::string(20, 'x'));
    rt.advance(100);
    // After a pause, the same direction starts a new line.
    port->write(std::string("y"));
    rt.advance(100);
    port->close();
    rt.advance(10);

    // A byte is stamped as it completes (521 us each); the reply leaves as
    // the "?" arrives; opening sets the control lines.
    const std::string x16 = " in  78 78 78 78 78 78 78 78 78 78 78 78 78 78 78 78\n";
    const std::string expected =
        std::string("       0.000 opened\n") + "       0.000 RTS off, DTR off\n" +
        "       0.521 in  61 62 3F\n" + "       1.563 out 6F 6B 0D\n" + "      20.521" + x16 +
        "      28.857 in  78 78 78 78\n" + "     120.521 in  79\n" + "     220.000 closed\n";
    EXPECT_EQ(fileText(), expected);
}

TEST_F(ByteTraceTest, ControlLinesAreTraced) {
    port->setRts(true);
    port->setDtr(false);
    rt.advance(5);
    const std::string text = fileText();
    EXPECT_NE(text.find("RTS on, DTR off"), std::string::npos) << text;
}

// The programs always put the trace in the line; without a file it only passes bytes on.
TEST(ByteTraceWithoutFile, PassesEveryByteBothWays) {
    platform::VirtualRuntime rt;
    Responder device;
    sim::ByteTrace trace(device);
    platform::SimSerialSystem system(rt);
    system.attach(kCom, trace);
    auto port = system.createPort();
    ASSERT_TRUE(port->open(kCom, platform::LineSettings{}, 1024, 1024));
    port->write(std::string("a?"));
    rt.advance(20);
    EXPECT_EQ(device.received, "a?");
    EXPECT_EQ(port->bytesReceived(), 3);
}
