// stator-sim as a separate program on a pseudo-terminal, reached through the
// real serial port layer and a COM map, as the programs reach it.

#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "platform/text_format.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// Real time: generous, a loaded CI machine must not make these fail.
constexpr int kStartTimeoutMs = 15000;  // program start until its link exists
constexpr int kReplyTimeoutMs = 5000;   // request sent until the whole reply is here
constexpr int kPollMs = 5;              // pause between looks at the port or the link
constexpr int kStopTimeoutMs = 5000;    // SIGTERM until the program has ended

constexpr int kCom = 3;
constexpr long long kSerialNo = 4711;
constexpr int kQueue = 2048;

class StatorProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        link_ = dir_.filePath("stator").toStdString();
        log_ = dir_.filePath("requests.log");
        sim_.setProgram(STATOR_SIM);
        sim_.setArguments({"--port", QString::fromStdString(link_), "--serial",
                           QString::number(kSerialNo), "--log", log_});
        sim_.start();
        ASSERT_TRUE(sim_.waitForStarted(kStartTimeoutMs)) << sim_.errorString().toStdString();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(QString::fromStdString(link_)); },
                            kStartTimeoutMs))
            << "no link from stator-sim: " << sim_.readAllStandardError().toStdString();
    }

    void TearDown() override {
        if (sim_.state() == QProcess::NotRunning) return;
        sim_.terminate();
        if (!sim_.waitForFinished(kStopTimeoutMs)) sim_.kill();
        sim_.waitForFinished(kStopTimeoutMs);
    }

    // Polls pred with the event loop running; false once limitMs has passed
    // or the simulator has ended.
    bool waitFor(const std::function<bool()>& pred, int limitMs) {
        const int64_t end = runtime_.nowMs() + limitMs;
        while (!pred()) {
            if (runtime_.nowMs() >= end || sim_.state() == QProcess::NotRunning) return false;
            runtime_.processMessages();
            runtime_.sleep(kPollMs);
        }
        return true;
    }

    // Reads until a CR arrives or the time is up.
    std::string readReply(platform::SerialPort& port) {
        std::string reply;
        waitFor(
            [&] {
                uint8_t buf[64];
                if (port.bytesReceived() > 0) {
                    const int n = port.read(buf, sizeof buf);
                    reply.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
                }
                return reply.find('\r') != std::string::npos;
            },
            kReplyTimeoutMs);
        return reply;
    }

    platform::QtRuntime runtime_;
    QTemporaryDir dir_;
    std::string link_;
    QString log_;
    QProcess sim_;
};

TEST_F(StatorProcess, AnswersSerialNumberReadThroughComMap) {
    platform::QtSerialSystem serial(
        runtime_, platform::ComPortMap::parse(std::to_string(kCom) + "=" + link_));
    ASSERT_TRUE(serial.exists(kCom));
    auto port = serial.createPort();
    ASSERT_TRUE(port->open(kCom, platform::LineSettings{}, kQueue, kQueue)) << port->errorText();

    ASSERT_EQ(port->write("$110\x1b"), 5);
    const std::string reply = readReply(*port);

    ASSERT_GE(reply.size(), 6u) << "reply: '" << reply << "'";
    EXPECT_EQ(reply.substr(0, 4), "&110");
    EXPECT_EQ(reply.back(), '\r');
    EXPECT_EQ(platform::parseInt(reply.substr(4, reply.size() - 5)), kSerialNo) << reply;

    // The simulator logged the request as it arrived.
    QFile log(log_);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("$110<ESC>"));
}

TEST_F(StatorProcess, PortIsHeldExclusively) {
    const auto map = platform::ComPortMap::parse(std::to_string(kCom) + "=" + link_);
    platform::QtSerialSystem serial(runtime_, map);
    auto first = serial.createPort();
    ASSERT_TRUE(first->open(kCom, platform::LineSettings{}, kQueue, kQueue)) << first->errorText();

    auto second = serial.createPort();
    EXPECT_FALSE(second->open(kCom, platform::LineSettings{}, kQueue, kQueue));
    EXPECT_FALSE(second->isOpen());
    EXPECT_FALSE(second->errorText().empty());

    // The first still works, and once it lets go the port opens again.
    ASSERT_EQ(first->write("$110\x1b"), 5);
    EXPECT_EQ(readReply(*first).substr(0, 4), "&110");
    first->close();
    EXPECT_TRUE(second->open(kCom, platform::LineSettings{}, kQueue, kQueue))
        << second->errorText();
}

TEST_F(StatorProcess, RemovesLinkWhenStopped) {
    sim_.terminate();
    ASSERT_TRUE(sim_.waitForFinished(kStopTimeoutMs));
    EXPECT_EQ(sim_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim_.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(QString::fromStdString(link_)).isSymLink());
}

}  // namespace
