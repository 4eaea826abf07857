// stator-sim: a simulated stator on a pseudo-terminal, in real time.

#include "can_broadcast.h"
#include "cli.h"
#include "stator_sim.h"

#include "sim/common/byte_trace.h"
#include "sim/common/sim_program.h"

#include "platform/pty_host.h"
#include "platform/qt_can_adapter.h"
#include "platform/qt_runtime.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr char kProgram[] = "stator-sim";

}  // namespace

int main(int argc, char** argv) {
    // Created before anything else so the Qt objects below have an application; servePty is later
    // handed this same object.
    QCoreApplication app(argc, argv);
    const auto cl = sim::stator::parseCommandLine(sim::argumentsOf(argc, argv));
    // A parse failure exits through refuseCommandLine with the usage text, and a help request
    // exits before any simulator or port exists.
    if (!cl) return sim::refuseCommandLine(kProgram, cl.reason(), sim::stator::usageText());
    if (cl->help) return sim::showHelp(sim::stator::usageText());

    platform::QtRuntime runtime;
    sim::stator::StatorSim stator(runtime, cl->options);
    // The request log goes to a file only when one is named; failing to open it ends start-up
    // before the terminal is served.
    if (!cl->logFile.empty())
        if (platform::Status s = stator.log().appendToFile(cl->logFile); !s)
            return sim::failStart(kProgram, s.reason());
    // servePty below is handed this trace rather than the stator itself.
    sim::ByteTrace trace(stator);
    if (!cl->traceFile.empty())
        if (platform::Status s = trace.appendToFile(cl->traceFile); !s)
            return sim::failStart(kProgram, s.reason());

    // Both stay null without a CAN device; they are declared outside the block so they outlive it,
    // and the adapter is declared first so the broadcast that holds it is destroyed before it.
    std::unique_ptr<platform::QtCanAdapter> canAdapter;
    std::unique_ptr<sim::stator::CanBroadcast> can;
    if (!cl->canDevice.empty()) {
        canAdapter = std::make_unique<platform::QtCanAdapter>(runtime, cl->canDevice);
        can = std::make_unique<sim::stator::CanBroadcast>(stator, *canAdapter);
        can->onLog = [](const std::string& line) {
            std::fprintf(stderr, "%s: CAN: %s\n", kProgram, line.c_str());
        };
        // A failed start reports the adapter's own last error text.
        if (can->start() != platform::CanAdapter::kStatusOk)
            return sim::failStart(kProgram, canAdapter->lastError());
        can->setFloodRate(cl->canFloodPerSecond);
        std::fprintf(stderr, "%s: CAN on %s: %s\n", kProgram, cl->canDevice.c_str(),
                     sim::stator::describeCanMessages(stator.parameters()).c_str());
        // The load-test line is printed only for a positive flood rate.
        if (cl->canFloodPerSecond > 0)
            std::fprintf(stderr, "%s: CAN load test: %d frames/s over all eleven identifiers\n",
                         kProgram, cl->canFloodPerSecond);
    }

    const sim::ServeOptions serve{cl->port, cl->paced};
    return sim::servePty(kProgram, app, runtime, trace, serve, [&](const auto& host) {
        // The terminal's path alone on stdout, for scripts; the rest on stderr.
        std::printf("%s\n", host.terminalPath().c_str());
        // Flushed at once so a script reading stdout gets the path before the program blocks
        // serving the terminal.
        std::fflush(stdout);
        const std::string build = sim::stator::describeBuild(stator.parameters().profile());
        std::fprintf(stderr, "%s: %s linked at %s, serial %lld, hardware %s (%s)\n", kProgram,
                     host.terminalPath().c_str(), cl->port.c_str(), cl->options.serialNo,
                     cl->options.hardware.c_str(), build.c_str());
    });
}
