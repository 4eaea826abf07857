// The CAN adapter over Qt's virtual bus (a loopback TCP server that the first
// device to connect starts in this process) and with an adapter that is not
// there.

#include "platform/qt_can_adapter.h"
#include "platform/qt_runtime.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::CanAdapter;
using platform::CanFrame;
using platform::QtCanAdapter;

namespace {

// Real time for a frame to cross the loopback server.
constexpr int kDeliveryLimitMs = 5000;
// Probes go out this often until the receiver has joined the bus.
constexpr int kProbeGapMs = 20;
constexpr uint32_t kProbeId = 0x7FF;
// Frames on the loopback arrive within milliseconds; a second is ample on a loaded machine.
constexpr int kSettleMs = 1000;

CanFrame frameOf(uint32_t id, std::vector<uint8_t> bytes) {
    CanFrame f;
    f.id = id;
    f.length = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), f.data.begin());
    return f;
}

class QtCanAdapterTest : public ::testing::Test {
protected:
    // Reads until a frame comes or the limit runs out.
    uint32_t readWithin(CanAdapter& adapter, CanFrame& frame) {
        const int64_t end = rt.nowMs() + kDeliveryLimitMs;
        uint32_t status;
        while ((status = adapter.read(frame)) == CanAdapter::kStatusQueueEmpty && rt.nowMs() < end)
            rt.processMessages();
        return status;
    }

    // The server registers a device's channel when it reads the device's first
    // line, which may come after another device's frame: probe until the
    // receiver hears the sender, then start from an empty queue.
    bool joined(const std::function<void()>& sendProbe, CanAdapter& receiver) {
        CanFrame got;
        const int64_t end = rt.nowMs() + kDeliveryLimitMs;
        bool heard = false;
        while (!heard && rt.nowMs() < end) {
            sendProbe();
            const int64_t next = rt.nowMs() + kProbeGapMs;
            while (!heard && rt.nowMs() < next) {
                rt.processMessages();
                heard = receiver.read(got) == CanAdapter::kStatusOk;
            }
        }
        rt.sleep(kProbeGapMs);
        for (int i = 0; i < 100; ++i) rt.processMessages();
        while (receiver.read(got) == CanAdapter::kStatusOk) {
        }
        return heard;
    }

    platform::QtRuntime rt;
};

TEST_F(QtCanAdapterTest, FramesCrossTheBusToTheOtherDeviceOnly) {
    QtCanAdapter sender(rt, "virtualcan:can0"), receiver(rt, "virtualcan:can0");
    ASSERT_EQ(sender.init(CanAdapter::kBitTiming500k, 0), CanAdapter::kStatusOk)
        << sender.lastError();
    ASSERT_EQ(receiver.init(CanAdapter::kBitTiming500k, 0), CanAdapter::kStatusOk)
        << receiver.lastError();
    ASSERT_TRUE(joined([&] { sender.write(frameOf(kProbeId, {})); }, receiver));

    const CanFrame sent = frameOf(0x1A3, {0x01, 0x80, 0xFF, 0x00, 0x7E});
    ASSERT_EQ(sender.write(sent), CanAdapter::kStatusOk);
    CanFrame got;
    ASSERT_EQ(readWithin(receiver, got), CanAdapter::kStatusOk);
    EXPECT_EQ(got.id, sent.id);
    EXPECT_EQ(got.type, 0);
    EXPECT_EQ(got.length, sent.length);
    EXPECT_EQ(got.data, sent.data);
    EXPECT_EQ(sender.read(got), CanAdapter::kStatusQueueEmpty) << "the bus does not echo";

    EXPECT_EQ(receiver.close(), CanAdapter::kStatusOk);
    EXPECT_EQ(receiver.read(got), CanAdapter::kStatusQueueEmpty);
    EXPECT_EQ(receiver.write(sent), CanAdapter::kStatusNoAdapter);
    EXPECT_EQ(sender.close(), CanAdapter::kStatusOk);
}

// A remote request and then a data frame: the first read gives the data frame.
TEST_F(QtCanAdapterTest, ReadSkipsFramesThatAreNotData) {
    QtCanAdapter receiver(rt, "virtualcan:can1");
    ASSERT_EQ(receiver.init(CanAdapter::kBitTiming500k, 0), CanAdapter::kStatusOk)
        << receiver.lastError();
    std::unique_ptr<QCanBusDevice> other(QCanBus::instance()->createDevice("virtualcan", "can1"));
    ASSERT_TRUE(other && other->connectDevice());
    const int64_t end = rt.nowMs() + kDeliveryLimitMs;
    while (other->state() != QCanBusDevice::ConnectedState && rt.nowMs() < end)
        rt.processMessages();
    ASSERT_EQ(other->state(), QCanBusDevice::ConnectedState);
    ASSERT_TRUE(joined([&] { other->writeFrame(QCanBusFrame(kProbeId, {})); }, receiver));

    QCanBusFrame remote(QCanBusFrame::RemoteRequestFrame);
    remote.setFrameId(0x200);
    ASSERT_TRUE(other->writeFrame(remote));
    ASSERT_TRUE(other->writeFrame(QCanBusFrame(0x201, QByteArray("\x05\x06", 2))));

    // Both frames are waiting by now (the server is in this process); then a
    // single read must give the data frame.
    const int64_t settled = rt.nowMs() + kSettleMs;
    while (rt.nowMs() < settled) rt.processMessages();
    CanFrame got;
    ASSERT_EQ(receiver.read(got), CanAdapter::kStatusOk);
    EXPECT_EQ(got.id, 0x201u);
    EXPECT_EQ(got.length, 2);
    EXPECT_EQ(got.data[1], 0x06);
    other->disconnectDevice();
}

// Qt's own lines about the plugin stay out of the output; the adapter says
// what is missing in the program's words.
TEST_F(QtCanAdapterTest, MissingAdapterIsReportedOnceInOurWords) {
    static std::vector<std::string> pluginLines;
    pluginLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (context.category && std::string(context.category).rfind("qt.canbus", 0) == 0)
                pluginLines.push_back(text.toStdString());
        });
    struct Case {
        std::string device;
        std::string why;  // a part of the reason
    };
    // Without a CAN interface (none here: no vcan module, no adapter) the
    // SocketCAN plugin loads but cannot connect.
    const Case cases[] = {
        {"socketcan:can0", ""},
        {"nosuchplugin:can0", "nosuchplugin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        QtCanAdapter adapter(rt, c.device);
        EXPECT_EQ(adapter.init(CanAdapter::kBitTiming500k, 0), CanAdapter::kStatusNoAdapter);
        const std::string prefix = "No CAN adapter " + c.device + ": ";
        EXPECT_EQ(adapter.lastError().rfind(prefix, 0), 0u) << adapter.lastError();
        EXPECT_GT(adapter.lastError().size(), prefix.size()) << "a reason follows";
        EXPECT_NE(adapter.lastError().find(c.why), std::string::npos) << adapter.lastError();
        CanFrame f;
        EXPECT_EQ(adapter.read(f), CanAdapter::kStatusQueueEmpty);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(pluginLines.empty()) << pluginLines.front();
}

}  // namespace

namespace {

constexpr const char* kHoldBusEnv = "TORVEX_CAN_HOLD_BUS";
// How long the helper process holds the bus when nobody ends it.
constexpr int kHoldLimitMs = 30000;

// Run only as the helper process of the next test: joins virtualcan:can0
// first, so the bus is served from this process, says "ready" and sends a
// frame now and then until it is killed.
TEST(QtCanAdapterHelper, DISABLED_HoldTheBus) {
    if (!std::getenv(kHoldBusEnv)) GTEST_SKIP() << "only as a helper process";
    platform::QtRuntime rt;
    QtCanAdapter adapter(rt, "virtualcan:can0");
    ASSERT_EQ(adapter.init(CanAdapter::kBitTiming500k, 0), CanAdapter::kStatusOk);
    std::printf("ready\n");
    std::fflush(stdout);
    const int64_t end = rt.nowMs() + kHoldLimitMs;
    int64_t next = 0;
    while (rt.nowMs() < end) {
        if (rt.nowMs() >= next) {
            adapter.write(frameOf(0x123, {0x42}));
            next = rt.nowMs() + kProbeGapMs;
        }
        rt.processMessages();
    }
}

// The process serving the virtual bus ends, as an adapter pulled out: read()
// gives no frame and says the adapter is gone, write() fails.
TEST_F(QtCanAdapterTest, AdapterThatGoesAwayIsReported) {
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 35468))
            GTEST_SKIP() << "the virtual bus is already served (by this or another process); "
                            "run this test on its own, as ctest does";
    }
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHoldBusEnv, "1");
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests",
                  "--gtest_filter=QtCanAdapterHelper.DISABLED_HoldTheBus"});
    ASSERT_TRUE(helper.waitForStarted(kDeliveryLimitMs));
    const int64_t end = rt.nowMs() + kDeliveryLimitMs;
    QByteArray said;
    while (!said.contains("ready\n") && rt.nowMs() < end) {
        helper.waitForReadyRead(kProbeGapMs);
        said += helper.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("ready\n")) << said.toStdString();

    QtCanAdapter adapter(rt, "virtualcan:can0");
    ASSERT_EQ(adapter.init(CanAdapter::kBitTiming500k, 0), CanAdapter::kStatusOk)
        << adapter.lastError();
    CanFrame got;
    ASSERT_EQ(readWithin(adapter, got), CanAdapter::kStatusOk) << "the bus works";
    EXPECT_EQ(got.id, 0x123u);
    helper.kill();
    helper.waitForFinished(kDeliveryLimitMs);

    uint32_t status = CanAdapter::kStatusQueueEmpty;
    const int64_t limit = rt.nowMs() + kDeliveryLimitMs;
    while ((status = adapter.read(got)) == CanAdapter::kStatusQueueEmpty && rt.nowMs() < limit)
        rt.processMessages();
    EXPECT_EQ(status, CanAdapter::kStatusQueueEmpty | CanAdapter::kStatusNoAdapter);
    EXPECT_NE(adapter.lastError().find("went away"), std::string::npos) << adapter.lastError();
    EXPECT_EQ(adapter.write(frameOf(0x100, {1})), CanAdapter::kStatusNoAdapter);
}

}  // namespace
