#pragma once

#include "runtime.h"

#include <QElapsedTimer>

namespace platform {

// Real time on the Qt event loop (QCoreApplication must exist).
class QtRuntime : public Runtime {
public:
    QtRuntime();

    int64_t nowMs() const override;
    int64_t nowUs() const override;
    WallClock wallClock() const override;
    std::unique_ptr<Timer> createTimer(int intervalMs, bool enabled) override;
    void processMessages() override;
    void sleep(int ms) override;
    void callAfterUs(int64_t us, std::function<void()> fn) override;

private:
    QElapsedTimer clock_;
};

}  // namespace platform
