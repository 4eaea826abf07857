// chip-sim as a separate program on a pseudo-terminal, reached through the
// real serial port layer and a COM map, as the programmer reaches it.

#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace {

// Real time: generous, a loaded machine must not make these fail.
constexpr int kStartTimeoutMs = 15000;  // program start until its link exists
constexpr int kReplyTimeoutMs = 5000;   // request sent until the whole reply is here
constexpr int kPollMs = 5;              // pause between looks at the port, the link, the log
constexpr int kStopTimeoutMs = 5000;    // SIGTERM until the program has ended

constexpr int kCom = 3;
constexpr int kQueue = 4096;

using Bytes = std::vector<uint8_t>;

class ChipSimProgram : public ::testing::Test {
  protected:
    void start(const QStringList& extra) {
        ASSERT_TRUE(dir_.isValid());
        link_ = dir_.filePath("chip").toStdString();
        log_ = dir_.filePath("requests.log");
        sim_.setProgram(CHIP_SIM);
        sim_.setArguments(QStringList{"--port", QString::fromStdString(link_), "--log", log_} +
                          extra);
        sim_.start();
        ASSERT_TRUE(sim_.waitForStarted(kStartTimeoutMs)) << sim_.errorString().toStdString();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(QString::fromStdString(link_)); },
                            kStartTimeoutMs))
            << "no link from chip-sim: " << sim_.readAllStandardError().toStdString();
    }

    void TearDown() override {
        if (sim_.state() == QProcess::NotRunning) return;
        sim_.terminate();
        if (!sim_.waitForFinished(kStopTimeoutMs)) sim_.kill();
        sim_.waitForFinished(kStopTimeoutMs);
    }

    bool waitFor(const std::function<bool()>& pred, int limitMs) {
        const int64_t end = runtime_.nowMs() + limitMs;
        while (!pred()) {
            if (runtime_.nowMs() >= end || sim_.state() == QProcess::NotRunning) return false;
            runtime_.processMessages();
            runtime_.sleep(kPollMs);
        }
        return true;
    }

    std::unique_ptr<platform::SerialPort> openPort(int baud) {
        serial_ = std::make_unique<platform::QtSerialSystem>(
            runtime_, platform::ComPortMap::parse(std::to_string(kCom) + "=" + link_));
        auto port = serial_->createPort();
        platform::LineSettings s;
        s.baud = baud;
        EXPECT_TRUE(port->open(kCom, s, kQueue, kQueue)) << port->errorText();
        return port;
    }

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

    bool logHas(const QByteArray& text) {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
    }

    platform::QtRuntime runtime_;
    std::unique_ptr<platform::QtSerialSystem> serial_;
    QTemporaryDir dir_;
    std::string link_;
    QString log_;
    QProcess sim_;
};

TEST_F(ChipSimProgram, ConnectsAndReadsTheIdentifierOverAPseudoTerminal) {
    start({"--device", "8", "--id", "02040301"});
    auto port = openPort(9600);
    EXPECT_EQ(exchange(*port, {'V'}, 3), (Bytes{'F', 'F', 'F'}));
    EXPECT_EQ(exchange(*port, {0x01, 0x02, 0xF4, 0xBF, 0x00, 0x00, 0x04, 0x00}, 8),
              (Bytes{0xF1, 0x82, 0x02, 0x04, 0x03, 0x01, 0x0A, 0x00}));
    EXPECT_TRUE(
        waitFor([&] { return logHas("read 0000BFF4, 4 bytes, checksum 000A"); }, kReplyTimeoutMs));
}

TEST_F(ChipSimProgram, SeesTheRateTheProgramSetOnTheTerminal) {
    start({"--device", "8"});
    auto port = openPort(19200);
    port->write(Bytes{'V'}.data(), 1);
    EXPECT_TRUE(waitFor([&] { return logHas("host sends at 19200 baud 8N1"); }, kReplyTimeoutMs));
    EXPECT_EQ(port->bytesReceived(), 0);
}

TEST_F(ChipSimProgram, RemovesItsLinkWhenStopped) {
    start({"--device", "18", "--silent"});
    sim_.terminate();
    ASSERT_TRUE(sim_.waitForFinished(kStopTimeoutMs));
    EXPECT_EQ(sim_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim_.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(QString::fromStdString(link_)).isSymLink());
}

TEST(ChipSimArguments, BadArgumentsEndWithUsage) {
    QProcess p;
    p.start(CHIP_SIM, {"--port", "/tmp/never-made", "--device", "10"});
    ASSERT_TRUE(p.waitForFinished(kStopTimeoutMs));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("no device with code 10"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/never-made"));
}

}  // namespace
