#include "qt_runtime.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// QTimer keeps the period of a running timer when setInterval() is given the
// same value only if we check for it, and fires again inside its own handler
// if that handler pumps messages; this wrapper adds what the programs expect.
class QtTimer : public Timer {
public:
    QtTimer(int intervalMs, bool enabled) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
        setEnabled(enabled);
    }

    void setInterval(int ms) override {
        if (ms == timer_.interval()) return;
        timer_.setInterval(ms);
        if (enabled_ && ms > 0)
            timer_.start();  // a new period from now
        else
            timer_.stop();
    }
    int interval() const override { return timer_.interval(); }
    void setEnabled(bool on) override {
        if (on == enabled_) return;
        enabled_ = on;
        if (on && timer_.interval() > 0)
            timer_.start();
        else
            timer_.stop();
    }
    bool enabled() const override { return enabled_; }

private:
    void fire() {
        if (running_ || !onTimer) return;
        running_ = true;
        auto handler = onTimer;
        handler();
        running_ = false;
    }

    QTimer timer_;
    bool enabled_ = false;
    bool running_ = false;
};

}  // namespace

QtRuntime::QtRuntime() {
    clock_.start();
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
    return std::make_unique<QtTimer>(intervalMs, enabled);
}

void QtRuntime::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtRuntime::sleep(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void QtRuntime::callAfterUs(int64_t us, std::function<void()> fn) {
    const int ms = static_cast<int>((std::max<int64_t>(us, 0) + 999) / 1000);
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(fn));
}

}  // namespace platform
