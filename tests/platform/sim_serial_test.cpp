/*
 * Tests the simulated serial system on a VirtualRuntime, so every time checked is exact virtual
 * time. The fixture attaches an echo device to port 3, adds an empty port 4, and opens port 3
 * through a port the system creates. The tests then write, move the clock on with sleep or
 * readByteWait, and check arrival times, queue counts, non-blocking reads, exclusive opening,
 * queue limits and the trace sink.
 */
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Echoes every byte after a fixed delay, and records arrival times.
class EchoDevice : public SerialDevice {
public:
    // Records when the byte arrived, then schedules the echo delayUs later on the line's own
    // runtime, so replies come back after a fixed delay plus their line time.
    void receive(uint8_t b) override {
        arrivalsUs.push_back(line_->runtime().nowUs());
        line_->runtime().callAfterUs(delayUs, [this, b] { line_->send(&b, 1); });
    }
    int64_t delayUs = 0;
    std::vector<int64_t> arrivalsUs;
};

struct SimSerialTest : ::testing::Test {
    VirtualRuntime rt;
    SimSerialSystem system{rt};
    EchoDevice device;
    std::unique_ptr<SerialPort> port;

    void SetUp() override {
        // Port 3 carries the echo device; port 4 exists with nothing attached, for the busy and
        // exclusive-open cases.
        system.attach(3, device);
        system.addEmptyPort(4);
        port = system.createPort();
        ASSERT_TRUE(port->open(3, LineSettings{}, 2048, 2048));
    }
};

}  // namespace

TEST_F(SimSerialTest, BytesTakeTheirLineTimeAndQueueCountsFollow) {
    port->write("abc");
    EXPECT_EQ(port->bytesToSend(), 3);
    EXPECT_EQ(port->writeSpace(), 2045);
    // 2 ms covers three characters at 521 us each, 1563 us in all, so every byte has arrived at
    // the device and the transmit queue is empty.
    rt.sleep(2);
    // 10 bits at 19200 baud: 521 us per character.
    ASSERT_EQ(device.arrivalsUs.size(), 3u);
    EXPECT_EQ(device.arrivalsUs[0], 521);
    EXPECT_EQ(device.arrivalsUs[2], 3 * 521);
    EXPECT_EQ(port->bytesToSend(), 0);
    // Each echo needs another character time on the way back; the third, sent at 1563 us, lands at
    // 2084 us, so one more millisecond brings all three into the receive queue.
    rt.sleep(1);
    EXPECT_EQ(port->bytesReceived(), 3);
}

TEST_F(SimSerialTest, ReadIsNonBlockingAndTakesOnlyWhatIsThere) {
    uint8_t buf[8];
    EXPECT_EQ(port->read(buf, 8), 0);
    port->write("xy");
    rt.sleep(5);
    EXPECT_EQ(port->read(buf, 1), 1);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(port->bytesReceived(), 1);
}

TEST_F(SimSerialTest, ReadByteWaitWaitsWithoutFiringTimers) {
    auto timer = rt.createTimer(1, true);
    int fired = 0;
    timer->onTimer = [&] { ++fired; };
    device.delayUs = 20000;
    port->write("q");
    const int64_t start = rt.nowMs();
    // 521 us out, a 20 ms echo delay and 521 us back give about 21 ms, and the 1 ms timer must not
    // fire while the wait runs.
    EXPECT_EQ(port->readByteWait(100), 'q');
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(rt.nowMs() - start, 21, 1);
    const int64_t second = rt.nowMs();
    EXPECT_EQ(port->readByteWait(50), -1);
    // Nothing more arrives, so the wait runs its whole 50 ms timeout.
    EXPECT_EQ(rt.nowMs() - second, 50);
}

TEST_F(SimSerialTest, PortsAreExclusiveAndMissingPortsFail) {
    auto second = system.createPort();
    EXPECT_FALSE(second->open(3, LineSettings{}, 2048, 2048)) << "held by the first port";
    EXPECT_FALSE(second->open(7, LineSettings{}, 2048, 2048)) << "no such port";
    system.setBusy(4, true);
    EXPECT_FALSE(second->open(4, LineSettings{}, 2048, 2048)) << "held by another program";
    system.setBusy(4, false);
    EXPECT_TRUE(second->open(4, LineSettings{}, 2048, 2048));
    second->close();
    port->close();
    EXPECT_TRUE(second->open(3, LineSettings{}, 2048, 2048));
}

TEST_F(SimSerialTest, ReceiveQueueOverflowDropsExcess) {
    port->close();
    // A receive queue of 4 bytes: of six echoed bytes the last two are dropped.
    ASSERT_TRUE(port->open(3, LineSettings{}, 4, 2048));
    port->write("123456");
    rt.sleep(10);
    EXPECT_EQ(port->bytesReceived(), 4);
}

TEST_F(SimSerialTest, TraceSinkSeesBothDirections) {
    std::string trace;
    port->setTraceSink([&](TraceDirection d, const uint8_t* p, size_t n) {
        trace += d == TraceDirection::Out ? ">" : "<";
        trace.append(reinterpret_cast<const char*>(p), n);
    });
    port->write("hi");
    rt.sleep(5);
    uint8_t buf[4];
    port->read(buf, 4);
    EXPECT_EQ(trace, ">hi<hi");
}

TEST_F(SimSerialTest, TransmitQueueLimitOverridesWhatTheProgramAsks) {
    struct Case {
        int limit;
        int accepted;
    } cases[] = {{0, 2048}, {16, 16}, {SimSerialSystem::kUnlimitedQueue, 100000}};
    const std::string block(100000, 'x');
    for (const Case& c : cases) {
        port->close();
        system.setTransmitQueueLimit(3, c.limit);
        ASSERT_TRUE(port->open(3, LineSettings{}, 2048, 2048));
        EXPECT_EQ(port->write(block), c.accepted) << c.limit;
        EXPECT_EQ(port->bytesToSend(), c.accepted) << "all of it still has to leave";
    }
}
