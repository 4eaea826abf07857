// chip-sim: plays a chip's boot ROM on a pseudo-terminal until SIGINT/SIGTERM.

#include "chip_options.h"
#include "chip_simulator.h"
#include "hex_text.h"
#include "platform/pty_host.h"
#include "platform/qt_runtime.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the event loop, so the link is removed on the way out.
bool quitOnSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    ::sigemptyset(&sa.sa_mask);
    return ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
}

std::string describe(const sim::ChipSimulator& chip) {
    const sim::ChipOptions& o = chip.options();
    std::string text = chip.device().name;
    text += chip.device().kind == sim::BootRomKind::Packet ? ", packet boot ROM"
                                                           : ", byte-command boot ROM";
    text += o.autobaud ? ", autobaud" : ", " + std::to_string(chip.bootBaud()) + " baud";
    if (!o.stamp.empty())
        text += ", ROM stamp \"" + o.stamp + "\"";
    else if (chip.device().kind == sim::BootRomKind::ByteCommand)
        text += ", identifier " +
                sim::hexText(o.identifier.value_or(chip.device().defaultIdentifier), 8);
    if (o.echo) text += ", echo";
    if (o.faults.silent) text += ", silent";
    if (o.faults.noPrompt) text += ", no prompt";
    if (o.faults.wrongAck) text += ", wrong acknowledgements";
    if (o.faults.noiseOneIn > 0) text += ", noise 1/" + std::to_string(o.faults.noiseOneIn);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    sim::ChipCommandLine cl;
    std::string error;
    if (!sim::parseChipCommandLine(args, &cl, &error)) {
        std::fprintf(stderr, "chip-sim: %s\n%s", error.c_str(), sim::chipUsage().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(sim::chipUsage().c_str(), stdout);
        return 0;
    }

    std::unique_ptr<sim::ChipSimulator> chip;
    try {
        chip = std::make_unique<sim::ChipSimulator>(cl.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chip-sim: %s\n", e.what());
        return 1;
    }
    // Signals first: whoever sees the link may stop us at once, and the link must go with us.
    if (!quitOnSignals(app)) {
        std::fprintf(stderr, "chip-sim: cannot catch signals\n");
        return 1;
    }
    platform::QtRuntime runtime;
    platform::PtyHost host(runtime, *chip);
    if (!host.open(cl.port, &error)) {
        std::fprintf(stderr, "chip-sim: cannot create %s: %s\n", cl.port.c_str(), error.c_str());
        return 1;
    }
    std::printf("chip-sim: %s on %s (%s)\n", describe(*chip).c_str(), cl.port.c_str(),
                host.terminalPath().c_str());
    std::fflush(stdout);
    const int rc = app.exec();
    host.close();
    return rc;
}
