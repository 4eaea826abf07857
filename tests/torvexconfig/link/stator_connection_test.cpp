// The parameter access routine and the tick, driven through the stator
// connection with no window at all, against the stator simulator on virtual time.
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/link/parameter_protocol.h"

#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "sim/stator/stator_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace torvex;

namespace {

// The stator is attached under this one-based number, while SetUp hands openPort kCom - 1, so
// PortSetup::PortNumber counts from zero; the port tests below rely on the same offset.
constexpr int kCom = 2;
// The simulated stator is built with this serial number, so a read of kSerialNumberCode has a
// known value to compare against.
constexpr long long kSerialNo = 4711;
constexpr int kSerialNumberCode = 110;

// Records what the connection tells its windows.
struct Recorder : StatorConnection::Observer {
    // One call of requestSent: the request text and the counter value it was shown with.
    struct Sent {
        std::string text;
        int counter;
    };
    std::vector<Sent> sent;
    std::vector<std::string> replies;
    int ticks = 0;
    // Called once for each request that actually leaves; the tests count these to prove that
    // nothing was sent.
    void requestSent(const std::string& text, int counter) override {
        sent.push_back({text, counter});
    }
    // Only a reply that arrived is recorded; a silent stator leaves this vector empty.
    void replyReceived(const std::string& raw) override { replies.push_back(raw); }
    // One call per watch tick, so after any test ticks should equal connection.WatchTick.
    void watchTicked() override { ++ticks; }
};

// Leaves every other simulator option at its default; only the serial number is fixed.
sim::stator::Options statorOptions() {
    sim::stator::Options options;
    options.serialNo = kSerialNo;
    return options;
}

// Members are constructed in declaration order, so runtime exists before serial, stator and
// connection take it, and recorder is destroyed before connection.
struct StatorConnectionTest : ::testing::Test {
    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial{runtime};
    sim::stator::StatorSim stator{runtime, statorOptions()};
    StatorConnection connection{runtime, serial};
    Recorder recorder;

    void SetUp() override {
        // The stator must be attached before openPort, or the port would have nothing behind it.
        serial.attach(kCom, stator);
        connection.addObserver(recorder);
        // Requests go out only in serial mode; offline mode and 0 block them, as the no-transport
        // test shows.
        connection.InterfaceMode = kInterfaceSerial;
        PortSetup setup;
        setup.PortNumber = kCom - 1;
        ASSERT_TRUE(connection.openPort(setup));
    }
    // The recorder is destroyed before the connection, so it is detached here first.
    void TearDown() override { connection.removeObserver(recorder); }

    struct Reply {
        double value;
        int code;
    };
    // Asks with a preset the caller can recognise.
    Reply ask(const std::string& request) {
        // -1 is preset in both fields so a test can tell that get_seriell left them untouched; no
        // stator reply in these tests carries -1.
        Reply r{-1.0, -1};
        // value and code are filled in place; they change only when a reply arrives.
        connection.get_seriell(request, r.value, r.code);
        return r;
    }
};

}  // namespace

TEST_F(StatorConnectionTest, ReadReachesTheStatorAndItsReplyTheCaller) {
    const Reply reply = ask(readRequest(kSerialNumberCode));
    EXPECT_EQ(reply.code, kSerialNumberCode);
    EXPECT_EQ(reply.value, kSerialNo);
    ASSERT_FALSE(stator.log().entries().empty());
    EXPECT_EQ(stator.log().entries().back().raw, readRequest(kSerialNumberCode));

    ASSERT_EQ(recorder.sent.size(), 1u);
    EXPECT_EQ(recorder.sent[0].text, readRequest(kSerialNumberCode));
    // The counter starts at 0 and counts up before the observer sees the request, so the first
    // request shows as 1.
    EXPECT_EQ(recorder.sent[0].counter, 1);
    ASSERT_EQ(recorder.replies.size(), 1u);
    // The reply echoes the code it answers: "&" followed by the three digits.
    EXPECT_EQ(recorder.replies[0].substr(0, 4), "&110");
    EXPECT_EQ(recorder.replies[0].size(), 14u) << "the stator pads its replies to 14 bytes";
}

TEST_F(StatorConnectionTest, EveryRequestCountsAndIsShownWithItsNumber) {
    ask(readRequest(kSerialNumberCode));
    ask(writeRequest(107, "60"));
    ask(readRequest(107));
    EXPECT_EQ(connection.RequestCounter, 3);
    ASSERT_EQ(recorder.sent.size(), 3u);
    EXPECT_EQ(recorder.sent[1].text, writeRequest(107, "60"));
    // Counter 3 belongs to the third request; a request's shown number is the running total that
    // includes it.
    EXPECT_EQ(recorder.sent[2].counter, 3);
    // This fourth ask reads back the 60 that the write stored in code 107.
    EXPECT_EQ(ask(readRequest(107)).value, 60) << "the write reached the stator";
}

TEST_F(StatorConnectionTest, TimersPauseDuringTheExchangeAndOnlyTheStatusPollRestarts) {
    connection.Timer1->start();
    connection.TimerMessen->start();
    int firedDuringExchange = 0;
    bool inExchange = false;
    // Each callback adds 1 only while inExchange is true (bool converts to 0 or 1), so firing
    // outside the exchange is not counted.
    for (auto* timer :
         {connection.Timer1.get(), connection.TimerMessen.get(), connection.Timer_status.get()})
        timer->onTimer = [&] { firedDuringExchange += inExchange; };
    // A silent stator makes the call wait out the whole tick wait, which gives the timers the
    // longest chance to fire.
    stator.faults().silent = true;  // the longest exchange: the whole tick wait

    inExchange = true;
    ask(readRequest(kSerialNumberCode));
    inExchange = false;
    EXPECT_EQ(firedDuringExchange, 0);
    // Timer1 and TimerMessen were running before the call and stay stopped after it; only
    // Timer_status is started again.
    EXPECT_FALSE(connection.Timer1->enabled());
    EXPECT_FALSE(connection.TimerMessen->enabled());
    EXPECT_TRUE(connection.Timer_status->enabled());
}

TEST_F(StatorConnectionTest, NoReplyLeavesTheCallersValuesAfterThreeWatchTicks) {
    stator.faults().silent = true;
    const int64_t start = runtime.nowMs();
    const int tickAtStart = connection.WatchTick;
    const Reply reply = ask(readRequest(kSerialNumberCode));
    // Both preset values survive because no reply arrived.
    EXPECT_EQ(reply.code, -1);
    EXPECT_EQ(reply.value, -1.0);
    EXPECT_TRUE(recorder.replies.empty()) << "nothing came: the reply mirror keeps its text";
    EXPECT_EQ(connection.RequestCounter, 1);

    // Five characters at 10 ms, then until three more ticks of the 100 ms
    // watch timer have passed: 200 to 300 ms after the request left.
    const int64_t waited = runtime.nowMs() - start;
    // At least three watch ticks pass during the wait. Worked bounds: 50 ms of sending plus 200 ms
    // gives at least 250 ms, and 50 + 300 plus 10 ms of slack gives at most 360 ms.
    EXPECT_GE(connection.WatchTick - tickAtStart, 3);
    EXPECT_GE(waited, 50 + 200);
    EXPECT_LE(waited, 50 + 300 + 10);
    // The watch timer runs the whole time, so every tick reached the observer.
    EXPECT_EQ(recorder.ticks, connection.WatchTick);
}

TEST_F(StatorConnectionTest, AShortReplyIsTakenWhenTheTickWaitEnds) {
    // A reply under 14 bytes does not end the wait early, yet it is still parsed once the tick
    // wait is over.
    stator.faults().shortReplies = true;  // under 14 bytes: no early end
    const int64_t start = runtime.nowMs();
    const Reply reply = ask(readRequest(kSerialNumberCode));
    EXPECT_EQ(reply.code, kSerialNumberCode);
    EXPECT_EQ(reply.value, kSerialNo);
    // At least 250 ms passed: 50 ms of sending plus the wait of two or more full ticks.
    EXPECT_GE(runtime.nowMs() - start, 50 + 200);

    stator.faults().shortReplies = false;
    const int64_t fullStart = runtime.nowMs();
    ask(readRequest(kSerialNumberCode));
    // The same read with a full 14-byte reply ends right after it arrives, well under 70 ms.
    EXPECT_LT(runtime.nowMs() - fullStart, 50 + 20) << "14 bytes end the wait at once";
}

TEST_F(StatorConnectionTest, WithoutTransportNothingIsSentCountedOrWaited) {
    struct Case {
        const char* what;
        int interfaceMode;
        bool closePort;
    } cases[] = {
        {"offline", kInterfaceOffline, false},
        {"no choice made", 0, false},
        {"port closed", kInterfaceSerial, true},
    };
    // The cases share one connection in order: the first two leave the port open, and only the
    // last one closes it.
    for (const Case& c : cases) {
        connection.InterfaceMode = c.interfaceMode;
        if (c.closePort) connection.closePort();
        const size_t logged = stator.log().entries().size();
        const int64_t start = runtime.nowMs();
        const Reply reply = ask(readRequest(kSerialNumberCode));
        EXPECT_EQ(reply.code, -1) << c.what;
        // No virtual time passes, so the call neither sent anything nor waited for a tick.
        EXPECT_EQ(runtime.nowMs(), start) << c.what;
        EXPECT_EQ(stator.log().entries().size(), logged) << c.what;
        // The counter stays 0 across all cases; a blocked request is not counted.
        EXPECT_EQ(connection.RequestCounter, 0) << c.what;
        // The status poll is not restarted when nothing was sent.
        EXPECT_FALSE(connection.Timer_status->enabled()) << c.what;
    }
    EXPECT_TRUE(recorder.sent.empty());
}

TEST_F(StatorConnectionTest, WatchTickTakesTheReadingsRateOnceASecond) {
    // The count is set by hand so that the once-a-second copy can be checked.
    connection.ReadingsCount = 7;
    // The watch timer ticks every 100 ms from time 0, so 900 ms gives 9 ticks, and the rate has
    // not yet been taken.
    runtime.advance(900);
    EXPECT_EQ(connection.WatchTick, 9);
    EXPECT_EQ(connection.ReadingsPerSecond, 0);
    // The tenth tick, at 1000 ms, copies 7 into ReadingsPerSecond and resets ReadingsCount to 0.
    runtime.advance(100);
    EXPECT_EQ(connection.WatchTick, 10);
    EXPECT_EQ(connection.ReadingsPerSecond, 7);
    EXPECT_EQ(connection.ReadingsCount, 0);
    EXPECT_EQ(recorder.ticks, 10);
}

TEST_F(StatorConnectionTest, PortsOpenAndCloseWithTheScreenReader) {
    EXPECT_TRUE(connection.ComOpen);
    // Timer1 runs while the port is open and stops when the port is closed.
    EXPECT_TRUE(connection.Timer1->enabled());
    EXPECT_TRUE(connection.closePort());
    EXPECT_FALSE(connection.Timer1->enabled());
    EXPECT_FALSE(connection.closePort()) << "already closed";

    // Port 5 is free to open but has no stator behind it; the zero-based setup number 4 reaches
    // it.
    serial.addEmptyPort(5);
    PortSetup test;
    test.PortNumber = 4;
    EXPECT_TRUE(connection.openTestPort(test));
    EXPECT_TRUE(connection.ComOpen2);
    PortSetup missing;
    // Setup number 7 means port 8, which is absent, so openPort fails and ComOpen stays false.
    missing.PortNumber = 7;
    EXPECT_FALSE(connection.openPort(missing));
    EXPECT_FALSE(connection.ComOpen);

    connection.closeAll();
    EXPECT_FALSE(connection.ComOpen2);
    auto again = serial.createPort();
    // The serial system's own open takes the one-based number; opening port 5 again proves that
    // closeAll released it.
    EXPECT_TRUE(again->open(5, platform::LineSettings{}, 2048, 2048)) << "released";
}
