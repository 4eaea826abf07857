// chip-sim as a separate program on a pseudo-terminal, reached through the
// real serial port layer and a COM map, as the programmer reaches it.

#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "sim/chip/loader_image.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace {

// Real time: generous, a loaded machine must not make these fail.
constexpr int kReplyTimeoutMs = 5000;  // request sent until the whole reply is here

// COM number under which openPort lists the simulator's pseudo-terminal in the COM map.
constexpr int kCom = 3;
// Receive and send queue sizes passed to open.
constexpr int kQueue = 4096;

using Bytes = std::vector<uint8_t>;

// Runs chip-sim as its own process with its link in a temporary directory, and talks to it through
// the Qt serial layer. The runtime, directory and process live as long as one test.
class ChipSimProgram : public ::testing::Test {
protected:
    // Every run logs requests into requests.log beside the link, which logHas reads. extra carries
    // the device and fault options. sim_.start returns an empty string when the program came up.
    void start(const QStringList& extra) {
        ASSERT_TRUE(dir_.isValid());
        link_ = dir_.filePath("chip").toStdString();
        log_ = dir_.filePath("requests.log");
        ASSERT_EQ(
            sim_.start(CHIP_SIM, QString::fromStdString(link_), QStringList{"--log", log_} + extra),
            "");
    }

    bool waitFor(const std::function<bool()>& pred, int limitMs) {
        return testsupport::waitUntil(runtime_, pred, limitMs, [this] { return sim_.running(); });
    }

    // Builds a map such as "3=/tmp/.../chip", so opening COM 3 reaches the simulator's
    // pseudo-terminal.
    std::unique_ptr<platform::SerialPort> openPort(int baud) {
        serial_ = std::make_unique<platform::QtSerialSystem>(
            runtime_, platform::ComPortMap::parse(std::to_string(kCom) + "=" + link_));
        auto port = serial_->createPort();
        platform::LineSettings s;
        s.baud = baud;
        EXPECT_TRUE(port->open(kCom, s, kQueue, kQueue)) << port->errorText();
        return port;
    }

    // Reads in chunks of up to 256 bytes until at least expected bytes are in or the timeout
    // passes. It can return fewer or more than expected, and the callers' comparisons show either.
    Bytes exchange(platform::SerialPort& port, const Bytes& out, size_t expected) {
        port.write(out.data(), static_cast<int>(out.size()));
        Bytes in;
        waitFor(
            [&] {
                uint8_t buf[256];
                const int n = port.read(buf, sizeof buf);
                in.insert(in.end(), buf, buf + n);
                return in.size() >= expected;
            },
            kReplyTimeoutMs);
        return in;
    }

    // Reads the whole file on every call, so polling picks up lines written since the last look. A
    // file that cannot be opened counts as not found.
    bool logHas(const QByteArray& text) {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
    }

    platform::QtRuntime runtime_;
    std::unique_ptr<platform::QtSerialSystem> serial_;
    QTemporaryDir dir_;
    std::string link_;
    QString log_;
    testsupport::SimProcess sim_;
};

TEST_F(ChipSimProgram, ConnectsAndReadsTheIdentifierOverAPseudoTerminal) {
    // --id 02040301 fixes the identifier that the read below returns.
    start({"--device", "8", "--id", "02040301"});
    auto port = openPort(9600);
    EXPECT_EQ(exchange(*port, {'V'}, 3), (Bytes{'F', 'F', 'F'}));
    // The request is announce 01 and read command 02, then address 0000BFF4 little-endian, then
    // count 4. The reply is F1, then the command with its top bit set (82), the four identifier
    // bytes, and their 16-bit sum low byte first: 2+4+3+1 = 0x000A.
    EXPECT_EQ(exchange(*port, {0x01, 0x02, 0xF4, 0xBF, 0x00, 0x00, 0x04, 0x00}, 8),
              (Bytes{0xF1, 0x82, 0x02, 0x04, 0x03, 0x01, 0x0A, 0x00}));
    EXPECT_TRUE(
        waitFor([&] { return logHas("read 0000BFF4, 4 bytes, checksum 000A"); }, kReplyTimeoutMs));
}

TEST_F(ChipSimProgram, SeesTheRateTheProgramSetOnTheTerminal) {
    start({"--device", "8"});
    auto port = openPort(19200);
    // The host opens at 19200 while device 8's boot ROM waits at 9600. The byte is logged with the
    // rate set on the terminal, but it is never answered.
    port->write(Bytes{'V'}.data(), 1);
    EXPECT_TRUE(waitFor([&] { return logHas("host sends at 19200 baud 8N1"); }, kReplyTimeoutMs));
    EXPECT_EQ(port->bytesReceived(), 0);
}

TEST_F(ChipSimProgram, RemovesItsLinkWhenStopped) {
    // --silent keeps the chip quiet, so only the shutdown path is exercised.
    start({"--device", "18", "--silent"});
    ASSERT_TRUE(sim_.terminate());
    EXPECT_EQ(sim_.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim_.process().exitCode(), 0);
    EXPECT_FALSE(sim_.linkExists());
}

TEST_F(ChipSimProgram, WritesTheFlashImageItProgrammedAtExit) {
    const QString dump = dir_.filePath("flash.bin");
    start({"--device", "8", "--dump", dump});
    auto port = openPort(9600);
    // Loader image into RAM, call it, flash mode, one word at the start of the flash.
    const Bytes loader = sim::loaderImageFor(8);
    // The write request is 01 03, address 0x040000 little-endian, a two-byte length, then the
    // loader image itself.
    Bytes write{0x01, 0x03, 0x00, 0x00, 0x04, 0x00, uint8_t(loader.size()), 0x00};
    write.insert(write.end(), loader.begin(), loader.end());
    uint16_t sum = 0;
    for (uint8_t b : loader) sum = uint16_t(sum + b);
    // The write reply carries the 16-bit sum of the data written, low byte first.
    EXPECT_EQ(exchange(*port, write, 4), (Bytes{0xF1, 0x83, uint8_t(sum), uint8_t(sum >> 8)}));
    // Calling 0x040000 starts the loader; from here the line speaks the loader's text protocol.
    EXPECT_EQ(exchange(*port, {0x01, 0x04, 0x00, 0x00, 0x04, 0x00}, 2), (Bytes{0xF1, 0x84}));
    EXPECT_EQ(exchange(*port, {'V'}, 1), (Bytes{'F'}));
    // 'R' gets no answer, and the following carriage return brings the '>' prompt.
    port->write(Bytes{'R'}.data(), 1);
    EXPECT_EQ(exchange(*port, {'\r'}, 1), (Bytes{'>'}));
    // 'p' programs one word: address 0C0000 in six hex digits, then F0F1, which puts F0 at
    // 0x0C0000 and F1 at 0x0C0001.
    EXPECT_EQ(exchange(*port, {'p'}, 1), (Bytes{':'}));
    EXPECT_EQ(exchange(*port, {'0', 'C', '0', '0', '0', '0'}, 1), (Bytes{':'}));
    const Bytes ok{'\r', '\n', 'O', 'K', '\r', '\n', '>'};
    EXPECT_EQ(exchange(*port, {'F', '0', 'F', '1'}, ok.size()), ok);
    // Closing the port and stopping the process lets the program write the --dump file on its way
    // out.
    port->close();
    ASSERT_TRUE(sim_.terminate());
    EXPECT_EQ(sim_.process().exitCode(), 0);

    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray image = f.readAll();
    ASSERT_EQ(image.size(), 0x40000);  // ZX-K3: 0C0000..0FFFFF
    EXPECT_EQ(uint8_t(image[0]), 0xF0);
    EXPECT_EQ(uint8_t(image[1]), 0xF1);
    // All bytes except the two programmed ones stay erased.
    EXPECT_EQ(image.count(char(0xFF)), 0x40000 - 2);
}

TEST(ChipSimArguments, BadArgumentsEndWithUsage) {
    QProcess p;
    // Device 10 has no entry, so the program must exit with code 2 before it creates the link.
    p.start(CHIP_SIM, {"--port", "/tmp/never-made", "--device", "10"});
    ASSERT_TRUE(p.waitForFinished(testsupport::kProgramStopMs));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("no device with code 10"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/never-made"));
}

}  // namespace
