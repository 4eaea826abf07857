#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <vector>

using platform::VirtualRuntime;

namespace {

struct Recorder {
    VirtualRuntime rt;
    std::vector<int64_t> firings;
    std::unique_ptr<platform::Timer> timer;

    explicit Recorder(int interval, bool enabled = true) {
        timer = rt.createTimer(interval, enabled);
        timer->onTimer = [this] { firings.push_back(rt.nowMs()); };
    }
};

}  // namespace

TEST(VirtualRuntimeTimer, FiresPeriodically) {
    Recorder r(100);
    r.rt.advance(350);
    EXPECT_EQ(r.firings, (std::vector<int64_t>{100, 200, 300}));
}

TEST(VirtualRuntimeTimer, ChangingIntervalRestartsPeriodSameIntervalDoesNot) {
    Recorder r(100);
    r.rt.advance(60);
    r.timer->setInterval(100);  // same: keeps the period
    r.rt.advance(50);
    EXPECT_EQ(r.firings, (std::vector<int64_t>{100}));

    r.timer->setInterval(50);  // at 110: restarts from now
    r.rt.advance(45);
    EXPECT_EQ(r.firings.size(), 1u);
    r.rt.advance(10);
    EXPECT_EQ(r.firings.back(), 160);
}

TEST(VirtualRuntimeTimer, EnablingAnEnabledTimerKeepsPeriod) {
    Recorder r(100);
    r.rt.advance(90);
    r.timer->setEnabled(true);
    r.rt.advance(20);
    EXPECT_EQ(r.firings, (std::vector<int64_t>{100}));
    r.timer->stop();
    r.timer->start();  // a real restart: new period from 110
    r.rt.advance(95);
    EXPECT_EQ(r.firings.size(), 1u);
    r.rt.advance(10);
    EXPECT_EQ(r.firings.back(), 210);
}

TEST(VirtualRuntimeTimer, SleepFiresNothingAndMissedPeriodsCoalesce) {
    Recorder r(100);
    r.rt.sleep(1000);
    EXPECT_TRUE(r.firings.empty());
    r.rt.processMessages();
    EXPECT_EQ(r.firings, (std::vector<int64_t>{1000}));
    r.rt.processMessages();
    EXPECT_EQ(r.firings.size(), 1u) << "ten missed periods must give one firing";
    r.rt.advance(100);
    EXPECT_EQ(r.firings.back(), 1100) << "the phase is kept";
}

TEST(VirtualRuntimeTimer, HandlerThatPumpsIsNotReentered) {
    VirtualRuntime rt;
    auto t = rt.createTimer(10, true);
    int depth = 0, maxDepth = 0, count = 0;
    t->onTimer = [&] {
        ++count;
        maxDepth = std::max(maxDepth, ++depth);
        for (int i = 0; i < 50; ++i) rt.processMessages();
        --depth;
    };
    rt.advance(100);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GT(count, 1);
}

TEST(VirtualRuntime, DeviceEventsRunDuringSleepInOrder) {
    VirtualRuntime rt;
    std::vector<int> order;
    rt.callAfterUs(2500, [&] { order.push_back(2); });
    rt.callAfterUs(500, [&] { order.push_back(1); });
    rt.callAfter(30, [&] { order.push_back(3); });
    rt.sleep(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(rt.nowMs(), 10);
    rt.advance(25);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualRuntime, ProcessMessagesAdvancesInSmallSteps) {
    VirtualRuntime rt;
    auto t = rt.createTimer(1000, true);
    t->onTimer = [] {};
    const int64_t start = rt.nowUs();
    rt.processMessages();
    EXPECT_EQ(rt.nowUs() - start, VirtualRuntime::kQuantumUs)
        << "a clock-watching loop must not jump to a far timer";
}
