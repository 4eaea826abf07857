// stator-sim as a separate program on a pseudo-terminal, reached through the
// real serial port layer and a COM map, as the programs reach it.

#include "platform/com_map.h"
#include "platform/qt_runtime.h"
#include "platform/qt_serial_port.h"
#include "platform/text_format.h"
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// Real time: generous, a loaded CI machine must not make this fail.
constexpr int kReplyTimeoutMs = 5000;  // request sent until the whole reply is here

constexpr int kCom = 3;
constexpr long long kSerialNo = 4711;
constexpr int kQueue = 2048;

class StatorProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        link_ = dir_.filePath("stator").toStdString();
        log_ = dir_.filePath("requests.log");
        const std::string error =
            sim_.start(STATOR_SIM, QString::fromStdString(link_),
                       {"--serial", QString::number(kSerialNo), "--log", log_, "--paced"});
        ASSERT_EQ(error, "");
    }

    // Polls pred with the event loop running, while the simulator lives.
    bool waitFor(const std::function<bool()>& pred, int limitMs) {
        return testsupport::waitUntil(runtime_, pred, limitMs, [this] { return sim_.running(); });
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
    testsupport::SimProcess sim_;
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
    ASSERT_TRUE(sim_.terminate());
    EXPECT_EQ(sim_.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim_.process().exitCode(), 0);
    EXPECT_FALSE(sim_.linkExists());
}

}  // namespace
