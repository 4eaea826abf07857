// The timer and scheduling rules every Runtime keeps, run against both: the
// virtual runtime on exact virtual time, the Qt runtime in real time with
// periods long enough that a loaded machine stays well inside the margins.
// Each case is laid out so that breaking its rule moves a firing by at least
// half a period, more than the margin allows.

#include "platform/qt_runtime.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using platform::Runtime;
using platform::Timer;

namespace {

struct RuntimeKind {
    std::string name;
    std::function<std::unique_ptr<Runtime>()> make;
    int64_t period;  // ms: the unit every case is laid out in
    int64_t margin;  // ms a firing may come late; 0 means exact
};

// Failure messages name the runtime instead of dumping the parameter's bytes.
void PrintTo(const RuntimeKind& kind, std::ostream* os) {
    *os << kind.name;
}

std::vector<RuntimeKind> runtimeKinds() {
    return {
        {"Virtual", [] { return std::make_unique<platform::VirtualRuntime>(); }, 100, 0},
        // A late firing of up to 40 % of a period passes; every broken rule
        // is at least 50 % off.
        {"Qt", [] { return std::make_unique<platform::QtRuntime>(); }, 500, 200},
    };
}

class RuntimeContract : public ::testing::TestWithParam<RuntimeKind> {
protected:
    void SetUp() override {
        rt = GetParam().make();
        P = GetParam().period;
        t0 = rt->nowMs();
    }

    std::unique_ptr<Timer> recordingTimer(int intervalMs) {
        auto timer = rt->createTimer(intervalMs, true);
        timer->onTimer = [this] { firings.push_back(rt->nowMs()); };
        return timer;
    }

    void pumpUntil(int64_t ms) {
        while (rt->nowMs() < ms) rt->processMessages();
    }

    // A firing never comes early, and at most the margin late.
    void expectAt(int64_t actual, int64_t expected, const std::string& what) {
        EXPECT_GE(actual - t0, expected - t0) << what;
        EXPECT_LE(actual - t0, expected - t0 + GetParam().margin) << what;
    }

    std::unique_ptr<Runtime> rt;
    int64_t P = 0;
    int64_t t0 = 0;
    std::vector<int64_t> firings;
};

TEST_P(RuntimeContract, TimerFiresPeriodicallyAndAStoppedTimerStaysStopped) {
    auto timer = rt->createTimer(static_cast<int>(P), true);
    timer->onTimer = [&] {
        firings.push_back(rt->nowMs());
        if (firings.size() == 3) timer->stop();
    };
    pumpUntil(t0 + 5 * P);
    ASSERT_EQ(firings.size(), 3u);
    for (size_t i = 0; i < firings.size(); ++i)
        expectAt(firings[i], t0 + int64_t(i + 1) * P, "firing " + std::to_string(i + 1));
}

TEST_P(RuntimeContract, ChangingTheIntervalRestartsThePeriod) {
    auto timer = recordingTimer(static_cast<int>(P));
    pumpUntil(t0 + P / 2);
    ASSERT_TRUE(firings.empty());
    const int64_t changed = rt->nowMs();
    timer->setInterval(static_cast<int>(3 * P / 2));
    pumpUntil(changed + 2 * P);
    ASSERT_EQ(firings.size(), 1u) << "the old period must not fire";
    expectAt(firings[0], changed + 3 * P / 2, "a new period from the change");
}

TEST_P(RuntimeContract, SettingTheSameIntervalKeepsThePhase) {
    auto timer = recordingTimer(static_cast<int>(P));
    pumpUntil(t0 + 3 * P / 5);
    timer->setInterval(static_cast<int>(P));
    pumpUntil(t0 + 3 * P / 2);
    ASSERT_EQ(firings.size(), 1u);
    expectAt(firings[0], t0 + P, "the period that was running");
}

TEST_P(RuntimeContract, EnablingAnEnabledTimerKeepsThePhaseStopAndStartRestart) {
    auto timer = recordingTimer(static_cast<int>(P));
    pumpUntil(t0 + 3 * P / 5);
    timer->setEnabled(true);
    pumpUntil(t0 + 3 * P / 2);
    ASSERT_EQ(firings.size(), 1u);
    expectAt(firings[0], t0 + P, "the period that was running");

    const int64_t restarted = rt->nowMs();
    timer->stop();
    timer->start();
    pumpUntil(restarted + 3 * P / 2);
    ASSERT_EQ(firings.size(), 2u);
    expectAt(firings[1], restarted + P, "a new period from the restart");
}

// Blocked for 3.5 periods, in sleep() or in the timer's own handler: the
// missed periods give one firing as soon as messages run, and the next one
// comes on the original phase, not a period after the late one.
TEST_P(RuntimeContract, MissedPeriodsCoalesceAndKeepThePhase) {
    struct Case {
        const char* name;
        bool busyInHandler;
        std::vector<int64_t> expectedInPeriods2;  // firing times in half periods
    };
    const Case cases[] = {
        {"sleep() outside the handler", false, {7, 8}},
        {"a handler busy for 2.5 periods", true, {2, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firings.clear();
        t0 = rt->nowMs();
        auto timer = rt->createTimer(static_cast<int>(P), true);
        timer->onTimer = [&] {
            firings.push_back(rt->nowMs());
            if (c.busyInHandler && firings.size() == 1) rt->sleep(static_cast<int>(5 * P / 2));
        };
        if (!c.busyInHandler) {
            rt->sleep(static_cast<int>(7 * P / 2));
            EXPECT_TRUE(firings.empty()) << "sleep() fires no timer";
        }
        pumpUntil(t0 + 9 * P / 2);
        ASSERT_EQ(firings.size(), c.expectedInPeriods2.size());
        for (size_t i = 0; i < firings.size(); ++i)
            expectAt(firings[i], t0 + c.expectedInPeriods2[i] * P / 2,
                     "firing " + std::to_string(i + 1));
    }
}

// The handler restarts its own timer and then pumps messages for a while, as
// a handler that waits for a device does.
TEST_P(RuntimeContract, HandlerThatPumpsIsNotReentered) {
    auto timer = rt->createTimer(static_cast<int>(P / 5), true);
    int depth = 0, maxDepth = 0, count = 0;
    timer->onTimer = [&] {
        ++count;
        maxDepth = std::max(maxDepth, ++depth);
        if (count == 1) {
            timer->setInterval(static_cast<int>(P / 10));
            pumpUntil(rt->nowMs() + P);
        }
        --depth;
    };
    pumpUntil(t0 + 2 * P);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GT(count, 2) << "the timer goes on once its handler has returned";
}

TEST_P(RuntimeContract, CallAfterRunsInTimeOrderAlsoDuringSleep) {
    std::vector<int> order;
    auto timer = recordingTimer(static_cast<int>(P / 10));
    rt->callAfterUs(2500, [&] { order.push_back(2); });
    rt->callAfterUs(500, [&] { order.push_back(1); });
    rt->callAfter(P, [&] { order.push_back(3); });
    rt->callAfter(P, [&] { order.push_back(4); });  // same time: in the order given
    rt->sleep(static_cast<int>(P / 5));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(firings.empty()) << "sleep() fires no timer";
    pumpUntil(t0 + 3 * P / 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(firings.empty());
}

TEST_P(RuntimeContract, ZeroIntervalNeverFires) {
    auto timer = recordingTimer(0);
    pumpUntil(t0 + P);
    EXPECT_TRUE(firings.empty());

    const int64_t set = rt->nowMs();
    timer->setInterval(static_cast<int>(P));
    pumpUntil(set + 3 * P / 2);
    ASSERT_EQ(firings.size(), 1u);
    expectAt(firings[0], set + P, "the first period after the interval was set");

    timer->setInterval(0);
    pumpUntil(rt->nowMs() + 2 * P);
    EXPECT_EQ(firings.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Both, RuntimeContract, ::testing::ValuesIn(runtimeKinds()),
                         [](const auto& info) { return info.param.name; });

// With nothing to do, the Qt message pump waits for the next event instead
// of returning at once: a loop around it does not spin.
TEST(QtRuntime, IdleProcessMessagesWaits) {
    platform::QtRuntime rt;
    constexpr int kCalls = 50;
    for (int i = 0; i < 5; ++i) rt.processMessages();  // anything left over
    const int64_t start = rt.nowUs();
    for (int i = 0; i < kCalls; ++i) rt.processMessages();
    // Each idle call waits its full bound; allow a few calls that found work.
    EXPECT_GE(rt.nowUs() - start, (kCalls - 5) * platform::QtRuntime::kIdleWaitMs * 1000);
}

// With a lead the wake comes early and the rest is waited out: calls still
// never run before their time, in time order, also ones scheduled from inside
// another call: within the lead, and far beyond the wake that ran it.
TEST(QtRuntime, CallsWithALeadNeverRunEarlyAndKeepTheirOrder) {
    platform::QtRuntime rt;
    rt.setCallLeadUs(300);
    struct Run {
        int id;
        int64_t earlyUs;  // how long before its time it ran; never positive
    };
    std::vector<Run> runs;
    const auto call = [&](int id, int64_t us) {
        const int64_t due = rt.nowUs() + us;
        rt.callAfterUs(us, [&runs, &rt, id, due] { runs.push_back({id, due - rt.nowUs()}); });
    };
    call(1, 100);
    call(4, 1500);
    call(3, 600);
    const int64_t due2 = rt.nowUs() + 250;
    rt.callAfterUs(250, [&] {
        runs.push_back({2, due2 - rt.nowUs()});
        call(5, 50);  // due well inside the lead of the wake that ran call 2
        call(6, 20000);
    });
    const int64_t end = rt.nowMs() + 1000;
    while (runs.size() < 6 && rt.nowMs() < end) rt.processMessages();

    ASSERT_EQ(runs.size(), 6u);
    const int order[] = {1, 2, 5, 3, 4, 6};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].id, order[i]) << "position " << i;
        EXPECT_LE(runs[i].earlyUs, 0) << "call " << runs[i].id << " ran early";
    }
}

}  // namespace
