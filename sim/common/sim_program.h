#pragma once

#include "platform/pty_host.h"
#include "platform/qt_runtime.h"
#include "platform/status.h"

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

namespace sim {

// Exit codes of the simulator programs.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // could not start: link, log file, signals
constexpr int kExitUsage = 2;   // the command line was refused

std::vector<std::string> argumentsOf(int argc, char** argv);

// "program: reason" and the help text on stderr; kExitUsage.
int refuseCommandLine(const std::string& program, const std::string& reason,
                      const std::string& help);
// The help text on stdout; kExitOk.
int showHelp(const std::string& help);
// "program: reason" on stderr; kExitFailed.
int failStart(const std::string& program, const std::string& reason);

// SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, the session ending) end app's
// event loop instead of the process, so whatever runs after exec() (removing
// the terminal link) still happens. Installed once per process.
platform::Status quitOnSignals(QCoreApplication& app);

// Where and how a device is served.
struct ServeOptions {
    std::string linkPath;  // the terminal's symbolic link
    bool paced = false;    // bytes at the host's line rate instead of at once
};

// Opens a terminal for device at the link and serves it until one of those
// signals, then closes it, which removes the link. Signals are caught before
// the link exists: whoever sees the link may stop us at once. ready() runs
// once the terminal is there. Returns the exit code. The runtime is set up to
// keep a device's delays to the microsecond, as its line timing is measured by.
int servePty(const std::string& program, QCoreApplication& app, platform::QtRuntime& runtime,
             platform::SerialDevice& device, const ServeOptions& options,
             const std::function<void(const platform::PtyHost&)>& ready);

}  // namespace sim
