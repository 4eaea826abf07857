#pragma once

// A simulator program run by a real-time test: started on a pseudo-terminal
// link, stopped when the test ends. Real time is allowed only in such tests.

#include "platform/runtime.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>
#include <string>

namespace testsupport {

// Generous: a loaded CI machine must not make a test fail.
constexpr int kProgramStartMs = 15000;  // program start until its link exists
constexpr int kProgramStopMs = 5000;    // SIGTERM until the program has ended
constexpr int kPollMs = 5;              // pause between two looks

// Polls pred, letting the runtime pump messages; false once limitMs has
// passed or keepGoing() turned false.
inline bool waitUntil(platform::Runtime& runtime, const std::function<bool()>& pred, int limitMs,
                      const std::function<bool()>& keepGoing = {}) {
    const int64_t end = runtime.nowMs() + limitMs;
    while (!pred()) {
        if (runtime.nowMs() >= end || (keepGoing && !keepGoing())) return false;
        runtime.processMessages();
        runtime.sleep(kPollMs);
    }
    return true;
}

class SimProcess {
public:
    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() { stop(); }

    // Runs `program --port link args...` and waits for the link; returns ""
    // when it is there, else what went wrong.
    std::string start(const QString& program, const QString& link, const QStringList& args) {
        link_ = link;
        process_.start(program, QStringList{"--port", link} + args);
        if (!process_.waitForStarted(kProgramStartMs))
            return "cannot start " + program.toStdString() + ": " +
                   process_.errorString().toStdString();
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(link)) {
            if (process_.state() == QProcess::NotRunning || clock.elapsed() > kProgramStartMs)
                return "no link from " + program.toStdString() + ": " +
                       process_.readAllStandardError().toStdString();
            QThread::msleep(kPollMs);
        }
        return "";
    }

    // SIGTERM; true when the program ended by itself in time.
    bool terminate() {
        process_.terminate();
        return process_.waitForFinished(kProgramStopMs);
    }

    // Ends the program however it must.
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        if (!terminate()) {
            process_.kill();
            process_.waitForFinished(kProgramStopMs);
        }
    }

    bool running() const { return process_.state() != QProcess::NotRunning; }
    bool linkExists() const { return QFileInfo(link_).isSymLink(); }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QString link_;
};

}  // namespace testsupport
