// What only the virtual runtime promises; the rules both runtimes keep are in
// runtime_contract_test.cpp.

#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>

#include <vector>

using platform::VirtualRuntime;

// Calls due at 500 us and 2500 us both fall inside a 10 ms sleep; each records exactly its own due
// time, so sleep steps through pending calls in order instead of jumping straight to its end.
TEST(VirtualRuntime, SleepAdvancesExactlyAndRunsDeviceEventsOnTheWay) {
    VirtualRuntime rt;
    std::vector<int64_t> at;
    rt.callAfterUs(2500, [&] { at.push_back(rt.nowUs()); });
    rt.callAfterUs(500, [&] { at.push_back(rt.nowUs()); });
    rt.sleep(10);
    EXPECT_EQ(at, (std::vector<int64_t>{500, 2500})) << "each runs at its own time";
    EXPECT_EQ(rt.nowMs(), 10);
}

// With only a 1000 ms timer pending, one processMessages call moves the clock by exactly
// kQuantumUs, not to the timer's due time.
TEST(VirtualRuntime, ProcessMessagesAdvancesInSmallSteps) {
    VirtualRuntime rt;
    auto t = rt.createTimer(1000, true);
    t->onTimer = [] {};
    const int64_t start = rt.nowUs();
    rt.processMessages();
    EXPECT_EQ(rt.nowUs() - start, VirtualRuntime::kQuantumUs)
        << "a clock-watching loop must not jump to a far timer";
}
