#pragma once

#include "runtime.h"

#include <map>
#include <vector>

namespace platform {

// Deterministic virtual time for tests and benchmarks. Nothing ever sleeps:
// processMessages() jumps to the next due event, at most kQuantumUs ahead, so
// a polling loop that watches the clock sees time pass in small steps.
class VirtualRuntime : public Runtime {
public:
    // Small enough that a 10 ms pacing wait ends within a millisecond of its
    // mark, large enough that a 30 s time-out is only 30000 loop turns.
    static constexpr int64_t kQuantumUs = 1000;

    VirtualRuntime();
    ~VirtualRuntime() override;

    int64_t nowMs() const override { return nowUs_ / 1000; }
    int64_t nowUs() const override { return nowUs_; }
    WallClock wallClock() const override;
    std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled) override;
    void processMessages() override;
    void sleep(int ms) override;
    void callAfterUs(int64_t us, std::function<void()> fn) override;

    // Test helpers: run the message pump until virtual time has passed ms,
    // or until pred() holds (false when the limit ran out first).
    void advance(int64_t ms);
    bool runUntil(const std::function<bool()>& pred, int64_t limitMs);

    // Extra work for every processMessages(), e.g. QCoreApplication::processEvents
    // in widget tests.
    void setEventPump(std::function<void()> pump) { pump_ = std::move(pump); }

    void setWallClockOrigin(WallClock origin) { origin_ = origin; }

private:
    class VirtualTimer;
    friend class VirtualTimer;

    void runDeviceEventsUntil(int64_t tUs);
    int64_t nextDueTime() const;
    void fireDueTimers();

    int64_t nowUs_ = 0;
    uint64_t sequence_ = 0;
    // Device actions ordered by (time in us, insertion order).
    std::multimap<std::pair<int64_t, uint64_t>, std::function<void()>> events_;
    std::vector<VirtualTimer*> timers_;
    std::function<void()> pump_;
    WallClock origin_;
};

}  // namespace platform
