// stator-sim: a simulated stator on a pseudo-terminal, in real time.

#include "cli.h"
#include "stator_sim.h"

#include "platform/pty_host.h"
#include "platform/qt_runtime.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

// SIGINT and SIGTERM end the event loop, so the link is removed on the way out.
bool quitOnSignals(QCoreApplication& app, std::unique_ptr<QSocketNotifier>& notifier) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return false;
    notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    sim::stator::CommandLine cl;
    std::string error;
    if (!sim::stator::parseCommandLine(args, cl, &error)) {
        std::fprintf(stderr, "stator-sim: %s\n%s", error.c_str(), sim::stator::usageText().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(sim::stator::usageText().c_str(), stdout);
        return 0;
    }

    platform::QtRuntime runtime;
    sim::stator::StatorSim stator(runtime, cl.options);
    if (!cl.logFile.empty() && !stator.log().appendToFile(cl.logFile, &error)) {
        std::fprintf(stderr, "stator-sim: cannot open the log: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (!quitOnSignals(app, signalNotifier)) {
        std::perror("stator-sim: signal set-up");
        return 1;
    }
    platform::PtyHost host(runtime, stator);
    if (!host.open(cl.port, &error)) {
        std::fprintf(stderr, "stator-sim: %s\n", error.c_str());
        return 1;
    }
    // The terminal's path alone on stdout, for scripts; the rest on stderr.
    std::printf("%s\n", host.terminalPath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "stator-sim: %s linked at %s, serial %lld, hardware %s\n",
                 host.terminalPath().c_str(), cl.port.c_str(), cl.options.serialNo,
                 cl.options.hardware.c_str());

    const int rc = app.exec();
    host.close();
    return rc;
}
