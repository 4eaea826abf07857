#include "qt_runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

namespace platform {

namespace {

// Milliseconds to wait for a moment us microseconds away, rounded up so a
// wake-up never comes before it.
int wakeDelayMs(int64_t us) {
    return static_cast<int>((std::max<int64_t>(us, 0) + 999) / 1000);
}

// A periodic QTimer restarts its phase after a late firing and fires inside
// its own handler when that handler pumps messages. This timer keeps its due
// time itself and lets a single-shot QTimer wake it: missed periods coalesce
// into one firing and the phase stays, as on the virtual runtime.
class QtTimer : public Timer {
public:
    // The clock is a copy of the runtime's: same start, so the same readings.
    QtTimer(const QElapsedTimer& clock, int intervalMs, bool enabled)
        : clock_(clock), interval_(intervalMs) {
        wake_.setSingleShot(true);
        wake_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake_, &QTimer::timeout, [this] { fire(); });
        setEnabled(enabled);
    }
    ~QtTimer() override { *alive_ = false; }

    void setInterval(int ms) override {
        if (ms == interval_) return;
        interval_ = ms;
        if (enabled_) restart();
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override {
        if (on == enabled_) return;
        enabled_ = on;
        if (on)
            restart();
        else
            wake_.stop();
    }
    bool enabled() const override { return enabled_; }

private:
    void restart() {
        dueUs_ = nowUs() + int64_t(interval_) * 1000;
        arm();
    }

    // While the handler runs nothing is armed: it cannot re-enter itself, and
    // fire() arms the next period when it returns.
    void arm() {
        if (!enabled_ || interval_ <= 0 || running_) {
            wake_.stop();
            return;
        }
        wake_.start(wakeDelayMs(dueUs_ - nowUs()));
    }

    void fire() {
        if (running_ || !enabled_ || interval_ <= 0) return;
        const int64_t now = nowUs();
        if (now < dueUs_) {
            arm();
            return;
        }
        // Missed periods coalesce: the next one keeps the phase.
        const int64_t period = int64_t(interval_) * 1000;
        dueUs_ += ((now - dueUs_) / period + 1) * period;
        if (onTimer) {
            const auto alive = alive_;
            const auto handler = onTimer;
            running_ = true;
            handler();
            if (!*alive) return;  // the handler deleted its timer
            running_ = false;
        }
        arm();
    }

    int64_t nowUs() const { return clock_.nsecsElapsed() / 1000; }

    QElapsedTimer clock_;
    QTimer wake_;
    int interval_;
    bool enabled_ = false;
    bool running_ = false;
    int64_t dueUs_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

QtRuntime::QtRuntime() {
    clock_.start();
    idleWake_.setSingleShot(true);
    idleWake_.setTimerType(Qt::PreciseTimer);
    callWakeFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (callWakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
    callWake_ = std::make_unique<QSocketNotifier>(callWakeFd_, QSocketNotifier::Read);
    QObject::connect(callWake_.get(), &QSocketNotifier::activated, [this] {
        uint64_t expirations = 0;
        // Only clears the readable state; the count does not matter.
        [[maybe_unused]] const ssize_t n = ::read(callWakeFd_, &expirations, sizeof expirations);
        wakeAtUs_ = kNoWake;
        onCallWake();
    });
}

QtRuntime::~QtRuntime() {
    callWake_.reset();
    ::close(callWakeFd_);
}

int64_t QtRuntime::nowMs() const {
    return clock_.elapsed();
}

int64_t QtRuntime::nowUs() const {
    return clock_.nsecsElapsed() / 1000;
}

Runtime::WallClock QtRuntime::wallClock() const {
    return std::chrono::system_clock::now();
}

std::unique_ptr<Timer> QtRuntime::createTimer(int intervalMs, bool enabled) {
    return std::make_unique<QtTimer>(clock_, intervalMs, enabled);
}

// Pending work first; only when there was none, wait for the next event,
// bounded by idleWake_, instead of coming straight back to a caller that
// would call again at once.
void QtRuntime::processMessages() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    if (dispatcher->processEvents(QEventLoop::AllEvents)) return;
    idleWake_.start(kIdleWaitMs);
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    idleWake_.stop();
}

// Timers and the event loop stay still; work given to callAfterUs() (the
// simulated devices) goes on at its time.
void QtRuntime::sleep(int ms) {
    const int64_t end = nowUs() + int64_t(std::max(ms, 0)) * 1000;
    for (;;) {
        runDueCalls();
        const int64_t now = nowUs();
        if (now >= end) break;
        const int64_t next = calls_.empty() ? end : std::min(end, calls_.begin()->first.first);
        if (next > now) QThread::usleep(static_cast<unsigned long>(next - now));
    }
    armCallWake();
}

// Inside a wake the wake arms itself once it is done: setting a timer costs
// a trip into the kernel, on a virtual machine tens of microseconds, which
// would hold back the very call just scheduled.
void QtRuntime::callAfterUs(int64_t us, std::function<void()> fn) {
    calls_.emplace(std::make_pair(nowUs() + std::max<int64_t>(us, 0), sequence_++), std::move(fn));
    if (!inCallWake_) armCallWake();
}

void QtRuntime::setCallLeadUs(int64_t us) {
    callLeadUs_ = std::max<int64_t>(us, 0);
    armCallWake();
}

// Calls due within the lead are waited for here rather than by another wake.
void QtRuntime::onCallWake() {
    inCallWake_ = true;
    for (;;) {
        runDueCalls();
        if (calls_.empty() || calls_.begin()->first.first - nowUs() > callLeadUs_) break;
        while (nowUs() < calls_.begin()->first.first) {
        }
    }
    inCallWake_ = false;
    armCallWake();
}

void QtRuntime::runDueCalls() {
    while (!calls_.empty() && calls_.begin()->first.first <= nowUs()) {
        auto node = calls_.extract(calls_.begin());
        node.mapped()();
    }
}

// Only a wake earlier than the one pending is set; a wake that finds nothing
// due sets the next. A zero time disarms a timerfd, so a call already due
// wakes after 1 ns.
void QtRuntime::armCallWake() {
    if (calls_.empty()) return;
    const int64_t wakeUs = calls_.begin()->first.first - callLeadUs_;
    if (wakeAtUs_ <= wakeUs) return;
    const int64_t ns = std::max<int64_t>((wakeUs - nowUs()) * 1000, 1);
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
    at.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    timerfd_settime(callWakeFd_, 0, &at, nullptr);
    wakeAtUs_ = wakeUs;
}

}  // namespace platform
