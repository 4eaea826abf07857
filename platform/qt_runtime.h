#pragma once

#include "runtime.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <map>
#include <utility>

namespace platform {

// Real time on the Qt event loop (QCoreApplication must exist). Timers keep
// their own schedule on this runtime's clock, so they follow the same rules
// as the virtual runtime's; QTimer only wakes the event loop when one is due.
class QtRuntime : public Runtime {
public:
    // An idle processMessages() blocks in the event loop at most this long.
    // Serial bytes, timers and input end the wait at once; the limit is for
    // callers that watch something that changes without an event (the clock,
    // the driver's transmit queue), which then look again this often. 2 ms is
    // 500 wake-ups a second at most, a few per cent of a core less than none.
    static constexpr int kIdleWaitMs = 2;

    QtRuntime();
    ~QtRuntime() override;

    int64_t nowMs() const override;
    int64_t nowUs() const override;
    WallClock wallClock() const override;
    std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled) override;
    void processMessages() override;
    void sleep(int ms) override;
    void callAfterUs(int64_t us, std::function<void()> fn) override;

    // The kernel wakes a timed call some tens of microseconds late. With a
    // lead, the wake comes that much early and the rest is waited out on the
    // CPU, so a simulated device answers at its microsecond; 0 (the default)
    // leaves calls to the kernel's timers, which costs no CPU.
    void setCallLeadUs(int64_t us);

private:
    void runDueCalls();
    void onCallWake();
    void armCallWake();

    QElapsedTimer clock_;
    QTimer idleWake_;
    // Wakes the event loop for the next call at its microsecond: a simulated
    // device answers 1 ms after a byte, not whenever a millisecond tick comes.
    int callWakeFd_ = -1;
    static constexpr int64_t kNoWake = INT64_MAX;
    int64_t wakeAtUs_ = kNoWake;  // when the timerfd fires; kNoWake: not set
    bool inCallWake_ = false;
    int64_t callLeadUs_ = 0;
    std::unique_ptr<QSocketNotifier> callWake_;
    uint64_t sequence_ = 0;
    // Pending callAfterUs() work ordered by (due time in us, insertion order).
    std::multimap<std::pair<int64_t, uint64_t>, std::function<void()>> calls_;
};

}  // namespace platform
