#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A periodic timer with the semantics the programs were designed around:
// - changing the interval of an enabled timer restarts its period;
// - setting the same interval, or enabling an enabled timer, changes nothing;
// - periods missed while the program was busy coalesce into one firing;
// - a handler that pumps messages is not re-entered by its own timer.
class Timer {
public:
    virtual ~Timer() = default;

    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool enabled() const = 0;

    void start() { setEnabled(true); }
    void stop() { setEnabled(false); }

    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    std::function<void()> onTimer;

private:
    int tag_ = 0;
};

// Every read of the clock, every timer and every wait of the programs and the
// simulators goes through a Runtime, so tests can run on virtual time.
class Runtime {
public:
    using WallClock = std::chrono::system_clock::time_point;

    virtual ~Runtime() = default;

    // Monotonic milliseconds since the runtime was created.
    virtual int64_t nowMs() const = 0;
    // Local date and time, for plot points and recordings.
    virtual WallClock wallClock() const = 0;

    virtual std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled) = 0;

    // Runs pending user-interface events and due timers once. When nothing is
    // pending it lets a little time pass (waits for the next event, at most a
    // few ms), so a loop around it keeps the window alive without spinning.
    virtual void processMessages() = 0;

    // Blocks for ms: timers do not fire, serial bytes and devices go on.
    virtual void sleep(int ms) = 0;

    // Runs fn once after us microseconds, also during sleep(): the scheduling
    // of simulated devices and of line timing. Not a user-interface timer.
    virtual void callAfterUs(int64_t us, std::function<void()> fn) = 0;
    void callAfter(int64_t ms, std::function<void()> fn) { callAfterUs(ms * 1000, std::move(fn)); }

    // Microseconds on the same clock as nowMs(); line timing needs them.
    virtual int64_t nowUs() const = 0;
};

}  // namespace platform
