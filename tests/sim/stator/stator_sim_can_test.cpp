// stator-sim's CAN messages across processes over virtualcan, in real time.
// virtualcan's loopback server lives in whichever process connects first, so
// each order is tried; the tests hold the "virtualcan" resource lock. CTest
// runs each case in a process of its own; run together in one process, the
// order below keeps the server out of this process until the last case.

#include "tests/support/sim_process.h"

#include "platform/qt_can_adapter.h"
#include "platform/qt_runtime.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

constexpr char kDevice[] = "virtualcan:can0";
constexpr int kListenMs = 2000;
constexpr uint32_t kId1 = 0x1A0;   // message 1, every 10 ms as shipped
constexpr uint32_t kId2 = 0x1A1;   // message 2, every 100 ms
constexpr uint32_t kId11 = 0x1AA;  // message 11, every 1000 ms
constexpr uint32_t kReceiveId = 0x100;
constexpr double kRatedTorque = 200;  // the simulator's range 1

int32_t half(const platform::CanFrame& f, size_t firstByte) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) v = v << 8 | f.data[firstByte + i];
    return static_cast<int32_t>(v);
}

struct Heard {
    std::map<uint32_t, int> counts;
    std::vector<double> torques;       // message 1, Nm
    std::vector<double> speeds;        // message 1 (speed B), rpm
    std::vector<double> temperatures;  // message 11, degC
};

Heard listen(platform::Runtime& runtime, platform::CanAdapter& can, int ms) {
    Heard h;
    const int64_t end = runtime.nowMs() + ms;
    platform::CanFrame f;
    while (runtime.nowMs() < end) {
        runtime.processMessages();
        while (can.read(f) == platform::CanAdapter::kStatusOk) {
            ++h.counts[f.id];
            if (f.id == kId1) {
                h.torques.push_back(half(f, 0) * 0.001);
                h.speeds.push_back(half(f, 4) * 0.1);
            }
            if (f.id == kId11) h.temperatures.push_back(half(f, 0) * 0.001);
        }
    }
    return h;
}

void expectShippedMessages(const Heard& h) {
    // Loose bounds: a loaded machine may delay, never invent, frames.
    EXPECT_GE(h.counts.count(kId1) ? h.counts.at(kId1) : 0, kListenMs / 10 / 2);
    EXPECT_LE(h.counts.count(kId1) ? h.counts.at(kId1) : 0, kListenMs / 10 + 5);
    EXPECT_GE(h.counts.count(kId2) ? h.counts.at(kId2) : 0, kListenMs / 100 / 2);
    EXPECT_GE(h.counts.count(kId11) ? h.counts.at(kId11) : 0, 1);
    for (uint32_t off = kId2 + 1; off < kId11; ++off) EXPECT_EQ(h.counts.count(off), 0u) << off;
    ASSERT_FALSE(h.torques.empty());
    bool moved = false;
    for (const double t : h.torques) {
        EXPECT_LT(std::fabs(t), 0.4 * kRatedTorque);
        moved = moved || t != h.torques.front();
    }
    EXPECT_TRUE(moved) << "the load swings";
    for (const double n : h.speeds) {
        EXPECT_GT(n, 1000);
        EXPECT_LT(n, 2000);
    }
    for (const double c : h.temperatures) {
        EXPECT_GT(c, 15);
        EXPECT_LT(c, 60);
    }
}

class StatorSimOnVirtualCan : public ::testing::Test {
protected:
    std::string startSimulator() {
        return sim.start(STATOR_SIM_PROGRAM, dir.filePath("stator-tty"),
                         {"--hardware", "1000002", "--can", kDevice});
    }

    // What the simulator said on stderr so far.
    std::string simulatorSaid() {
        said += sim.process().readAllStandardError().toStdString();
        return said;
    }

    platform::QtRuntime runtime;
    platform::QtCanAdapter listener{runtime, kDevice};
    QTemporaryDir dir;
    testsupport::SimProcess sim;
    std::string said;
};

}  // namespace

// The process that holds virtualcan's server ends: the other simulator says
// so once, connects again (now holding the server itself) and goes on.
TEST_F(StatorSimOnVirtualCan, ASimulatorOutlivesTheProcessHoldingTheBus) {
    testsupport::SimProcess host;
    ASSERT_EQ(host.start(STATOR_SIM_PROGRAM, dir.filePath("host-tty"), {"--can", kDevice}), "");
    ASSERT_EQ(startSimulator(), "");
    ASSERT_TRUE(host.terminate());

    // Reconnect this side too, in a loop: it may be first to reach the bus.
    constexpr int kBackWithinMs = 10000;
    const bool back = testsupport::waitUntil(
        runtime, [&] { return simulatorSaid().find("CAN bus back") != std::string::npos; },
        kBackWithinMs);
    ASSERT_TRUE(back) << said;
    ASSERT_TRUE(testsupport::waitUntil(
        runtime, [&] { return listener.init(platform::CanAdapter::kBitTiming500k, 0) == 0u; },
        kBackWithinMs));
    expectShippedMessages(listen(runtime, listener, kListenMs));
    const std::string gone = "CAN: CAN bus gone";
    const size_t first = simulatorSaid().find(gone);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(gone, first + 1), std::string::npos) << "said once: " << said;
    EXPECT_TRUE(sim.running());
}

TEST_F(StatorSimOnVirtualCan, SimulatorFirstThenListener) {
    ASSERT_EQ(startSimulator(), "");
    ASSERT_EQ(listener.init(platform::CanAdapter::kBitTiming500k, 0), 0u) << listener.lastError();
    expectShippedMessages(listen(runtime, listener, kListenMs));
    EXPECT_NE(simulatorSaid().find("CAN on virtualcan:can0: 416 every 10 ms, 417 every 100 ms, "
                                   "426 every 1000 ms; Torque=0 on 256"),
              std::string::npos)
        << said;
}

TEST_F(StatorSimOnVirtualCan, ListenerFirstThenSimulatorAndTorqueZero) {
    ASSERT_EQ(listener.init(platform::CanAdapter::kBitTiming500k, 0), 0u) << listener.lastError();
    ASSERT_EQ(startSimulator(), "");
    expectShippedMessages(listen(runtime, listener, kListenMs));

    // Torque=0 from this side once the load has swung well away from zero:
    // the torque in the frames after it is near zero.
    constexpr double kSwungNm = 30;
    constexpr int kSwingWaitMs = 20000;  // the load swings in 17 s
    const bool swung = testsupport::waitUntil(
        runtime,
        [&] {
            const Heard h = listen(runtime, listener, 50);
            return !h.torques.empty() && std::fabs(h.torques.back()) > kSwungNm;
        },
        kSwingWaitMs);
    ASSERT_TRUE(swung);
    platform::CanFrame zero;
    zero.id = kReceiveId;
    zero.length = 8;
    zero.data = {0, 0, 0, 0, 0xB1, 0x04, 0, 0};  // 1201
    ASSERT_EQ(listener.write(zero), 0u);
    const bool told = testsupport::waitUntil(
        runtime,
        [&] {
            return simulatorSaid().find("Torque=0 received on identifier 256") != std::string::npos;
        },
        testsupport::kProgramStartMs);
    ASSERT_TRUE(told) << said;
    const Heard after = listen(runtime, listener, 100);
    ASSERT_FALSE(after.torques.empty());
    // The load moves on, at most about 50 Nm/s.
    EXPECT_LT(std::fabs(after.torques.back()), kSwungNm / 2);
}
