/*
 * Runs deterministic virtual time. nowUs_ moves only forward, inside runDeviceEventsUntil; device
 * callbacks wait in a multimap ordered by time and then by insertion, and timers register in
 * timers_ and are fired by fireDueTimers once events have caught up. processMessages, sleep and
 * advance differ in how far they move time and in whether timers may fire; sleep never fires them.
 */
#include "virtual_runtime.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
}

class VirtualRuntime::VirtualTimer : public Timer {
public:
    VirtualTimer(VirtualRuntime& rt, int intervalMs, bool enabled)
        : rt_(rt), interval_(intervalMs) {
        // The timer stays registered for its whole life; the destructor removes it.
        rt_.timers_.push_back(this);
        // Enabling from the initial disabled state sets the first due time one interval after now.
        setEnabled(enabled);
    }
    ~VirtualTimer() override {
        auto& v = rt_.timers_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }

    void setInterval(int ms) override {
        if (ms == interval_) return;
        interval_ = ms;
        if (enabled_) restart();
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override {
        if (on == enabled_) return;
        enabled_ = on;
        if (on) restart();
    }
    bool enabled() const override { return enabled_; }

    // A timer without a handler or with a non-positive interval never fires and is left out of
    // nextDueTime.
    bool armed() const { return enabled_ && interval_ > 0 && onTimer; }
    int64_t dueUs() const { return dueUs_; }

    void fire() {
        if (running_) return;
        // Missed periods coalesce: the next one keeps the phase.
        const int64_t period = int64_t(interval_) * 1000;
        while (dueUs_ <= rt_.nowUs_) dueUs_ += period;
        running_ = true;
        // The handler is copied so that reassigning onTimer inside it does not destroy the
        // function that is running.
        auto handler = onTimer;
        handler();
        running_ = false;
    }
    bool running() const { return running_; }

private:
    void restart() { dueUs_ = rt_.nowUs_ + int64_t(interval_) * 1000; }

    VirtualRuntime& rt_;
    int interval_;
    bool enabled_ = false;
    bool running_ = false;
    int64_t dueUs_ = 0;
};

VirtualRuntime::VirtualRuntime() : origin_(std::chrono::system_clock::now()) {}

VirtualRuntime::~VirtualRuntime() = default;

Runtime::WallClock VirtualRuntime::wallClock() const {
    return origin_ + std::chrono::microseconds(nowUs_);
}

std::unique_ptr<Timer> VirtualRuntime::createTimer(int intervalMs, bool enabled) {
    return std::make_unique<VirtualTimer>(*this, intervalMs, enabled);
}

void VirtualRuntime::callAfterUs(int64_t us, std::function<void()> fn) {
    // A negative delay runs at the current time; the sequence number keeps callbacks for the same
    // microsecond in the order they were added.
    events_.emplace(std::make_pair(nowUs_ + std::max<int64_t>(us, 0), sequence_++), std::move(fn));
}

void VirtualRuntime::runDeviceEventsUntil(int64_t tUs) {
    while (!events_.empty() && events_.begin()->first.first <= tUs) {
        // The node is extracted before its call, so a callback may add events, even ones due
        // before tUs, and this loop runs them in order.
        auto node = events_.extract(events_.begin());
        nowUs_ = std::max(nowUs_, node.key().first);
        node.mapped()();
    }
    // Time never moves back, and it ends at tUs even when no event was due.
    nowUs_ = std::max(nowUs_, tUs);
}

int64_t VirtualRuntime::nextDueTime() const {
    int64_t next = events_.empty() ? kNever : events_.begin()->first.first;
    for (const VirtualTimer* t : timers_)
        if (t->armed() && !t->running()) next = std::min(next, t->dueUs());
    return next;
}

void VirtualRuntime::fireDueTimers() {
    // Copy: a handler may create or destroy timers.
    std::vector<VirtualTimer*> due;
    for (VirtualTimer* t : timers_)
        if (t->armed() && !t->running() && t->dueUs() <= nowUs_) due.push_back(t);
    // Timers that fell due earlier fire first.
    std::sort(due.begin(), due.end(),
              [](const VirtualTimer* a, const VirtualTimer* b) { return a->dueUs() < b->dueUs(); });
    for (VirtualTimer* t : due) {
        // An earlier handler may have destroyed or disabled this timer, so registration, armed
        // state and due time are checked again.
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        if (t->armed() && t->dueUs() <= nowUs_) t->fire();
    }
}

void VirtualRuntime::processMessages() {
    if (pump_) pump_();
    // Time moves to the next event or timer, but at most kQuantumUs; e.g. at 5000 us with the next
    // event at 12000 us, one call moves to 6000 us.
    const int64_t target = std::min(nextDueTime(), nowUs_ + kQuantumUs);
    // A timer already due gives a target in the past; the max keeps time from moving back.
    runDeviceEventsUntil(std::max(target, nowUs_));
    fireDueTimers();
}

void VirtualRuntime::sleep(int ms) {
    runDeviceEventsUntil(nowUs_ + int64_t(ms) * 1000);
}

void VirtualRuntime::advance(int64_t ms) {
    const int64_t end = nowUs_ + ms * 1000;
    while (nowUs_ < end) {
        if (pump_) pump_();
        // Unlike processMessages, each step goes straight to the next due event or timer, up to
        // end, with no quantum limit.
        runDeviceEventsUntil(std::min(nextDueTime(), end));
        fireDueTimers();
    }
}

bool VirtualRuntime::runUntil(const std::function<bool()>& pred, int64_t limitMs) {
    const int64_t end = nowUs_ + limitMs * 1000;
    while (!pred()) {
        // pred is checked before the limit, so a condition that already holds returns true even
        // with a limit of 0.
        if (nowUs_ >= end) return false;
        processMessages();
    }
    return true;
}

}  // namespace platform
