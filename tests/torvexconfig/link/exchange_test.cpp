/*
 * Runs a ParameterExchange over a simulated serial port against a RecordingDevice on COM1, under
 * virtual time so the timings can be checked exactly. A 100 ms timer raises tick, and each
 * exchange is given a function returning tick, so its reply wait is counted in those ticks. Each
 * run() builds a fresh exchange on the same open port.
 */
#include "recording_device.h"
#include "torvexconfig/link/parameter_protocol.h"

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

using namespace torvex;

namespace {

struct ExchangeTest : ::testing::Test {
    platform::VirtualRuntime rt;
    platform::SimSerialSystem serial{rt};
    RecordingDevice device;
    std::unique_ptr<platform::SerialPort> port;
    int tick = 0;
    std::unique_ptr<platform::Timer> watch;

    void SetUp() override {
        serial.attach(1, device);
        port = serial.createPort();
        ASSERT_TRUE(port->open(1, platform::LineSettings{}, 2048, 2048));
        watch = rt.createTimer(100, true);
        watch->onTimer = [this] { ++tick; };
    }
    ParameterExchange::Result run(const std::string& request) {
        // The exchange reads time only through this lambda, so it sees the fixture's ticks rather
        // than a clock.
        ParameterExchange exchange(rt, [this] { return tick; });
        return exchange.run(*port, request);
    }
};

}  // namespace

// The 5-byte read request arrives character by character, the first at 10521 us and the last at
// 50521 us. That is why later bounds start from about 50 ms.
TEST_F(ExchangeTest, EachCharacterFollowsATenMillisecondPause) {
    const int64_t start = rt.nowUs();
    run(readRequest(101));
    ASSERT_EQ(device.received(), readRequest(101));
    for (size_t i = 0; i < device.arrivals.size(); ++i) {
        // 10 ms pause, then one character time (521 us) on the wire.
        EXPECT_EQ(device.arrivals[i].us - start, int64_t(i + 1) * 10000 + 521) << "character " << i;
    }
}

TEST_F(ExchangeTest, FourteenBytesEndTheWaitShortRepliesWaitThreeTicks) {
    device.answer = "&101  1.23456\r";  // 14 bytes, as the stator pads its replies
    int64_t start = rt.nowMs();
    auto full = run(readRequest(101));
    ASSERT_TRUE(full.reply);
    EXPECT_EQ(full.reply->code, 101);
    EXPECT_DOUBLE_EQ(full.reply->value, 1.23456);
    // A reply of 14 bytes arrives before 70 ms, the 50 ms of pacing plus a margin, so the exchange
    // does not sit out its tick wait.
    EXPECT_LT(rt.nowMs() - start, 50 + 20) << "a full reply is taken as soon as it is there";

    device.answer = "&110 47\r";  // 8 bytes: still parsed, after the whole wait
    start = rt.nowMs();
    const int tickAtSend = tick;
    auto shortReply = run(readRequest(110));
    ASSERT_TRUE(shortReply.reply);
    EXPECT_EQ(shortReply.reply->code, 110);
    EXPECT_EQ(shortReply.reply->value, 47);
    // Ticks are counted from when sending began, and a short reply is still taken only after at
    // least three have passed.
    EXPECT_GE(tick - tickAtSend, 3);
    // Ticks missed while the request was paced out coalesce into one.
    EXPECT_GE(rt.nowMs() - start, 50 + 100);
    EXPECT_LE(rt.nowMs() - start, 50 + 300 + 10);
}

// Without any answer the exchange returns no reply rather than something stale or made up.
TEST_F(ExchangeTest, NoReplyGivesNothingStaleBytesAreFlushed) {
    EXPECT_FALSE(run(readRequest(101)).reply);

    // Bytes left from before the request must not be taken as its answer.
    device.answer = "";
    port->close();
    ASSERT_TRUE(port->open(1, platform::LineSettings{}, 2048, 2048));
    // A stray reply for code 999 is provoked with an 'X' and given 20 ms to arrive. With the
    // answer then cleared, any reply from this run could only come from those leftover bytes.
    device.answer = "&999 1\r";
    device.answerAfter = 'X';
    const uint8_t x = 'X';
    port->write(&x, 1);
    rt.sleep(20);
    device.answer = "";
    EXPECT_FALSE(run(readRequest(101)).reply);
}
