#include "sim_program.h"

#include "paced_line.h"

#include <QSocketNotifier>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>

namespace sim {

namespace {

// A device answers at its time, not up to the kernel's default 50 us later:
// the simulated loader's 1 ms per record is measured against line rates.
constexpr unsigned long kTimerSlackNs = 1000;
// What a timed wake-up comes late by on a busy or virtual machine, mostly;
// waited out on the CPU, at most this long per device answer.
constexpr int64_t kCallLeadUs = 150;

// Written by the handler, read on the event loop: the only safe way out of
// a signal handler into Qt.
int signalPipe[2] = {-1, -1};

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int) {
    const int saved = errno;
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
    errno = saved;
}

}  // namespace

std::vector<std::string> argumentsOf(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

int refuseCommandLine(const std::string& program, const std::string& reason,
                      const std::string& help) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), reason.c_str(), help.c_str());
    return kExitUsage;
}

int showHelp(const std::string& help) {
    std::fputs(help.c_str(), stdout);
    return kExitOk;
}

int failStart(const std::string& program, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), reason.c_str());
    return kExitFailed;
}

platform::Status quitOnSignals(QCoreApplication& app) {
    if (signalPipe[0] >= 0) return platform::Status::done();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return platform::Status::failed(std::string("signal set-up: ") + std::strerror(errno));
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    ::sigemptyset(&sa.sa_mask);
    // System calls a signal interrupts carry on; the loop quits on its next turn.
    sa.sa_flags = SA_RESTART;
    for (const int sig : kQuitSignals)
        if (::sigaction(sig, &sa, nullptr) != 0)
            return platform::Status::failed(std::string("signal set-up: ") + std::strerror(errno));
    return platform::Status::done();
}

int servePty(const std::string& program, QCoreApplication& app, platform::QtRuntime& runtime,
             platform::SerialDevice& device, const ServeOptions& options,
             const std::function<void(const platform::PtyHost&)>& ready) {
    if (platform::Status s = quitOnSignals(app); !s) return failStart(program, s.reason());
    ::prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
    runtime.setCallLeadUs(kCallLeadUs);
    std::optional<PacedLine> paced;
    if (options.paced) paced.emplace(device);
    platform::PtyHost host(runtime, paced ? *paced : device);
    if (platform::Status s = host.open(options.linkPath); !s) return failStart(program, s.reason());
    ready(host);
    const int rc = app.exec();
    host.close();
    return rc;
}

}  // namespace sim
