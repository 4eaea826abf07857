// stator-sim: a simulated stator on a pseudo-terminal, in real time.

#include "cli.h"
#include "stator_sim.h"

#include "sim/common/byte_trace.h"
#include "sim/common/sim_program.h"

#include "platform/pty_host.h"
#include "platform/qt_runtime.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr char kProgram[] = "stator-sim";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto cl = sim::stator::parseCommandLine(sim::argumentsOf(argc, argv));
    if (!cl) return sim::refuseCommandLine(kProgram, cl.reason(), sim::stator::usageText());
    if (cl->help) return sim::showHelp(sim::stator::usageText());

    platform::QtRuntime runtime;
    sim::stator::StatorSim stator(runtime, cl->options);
    if (!cl->logFile.empty())
        if (platform::Status s = stator.log().appendToFile(cl->logFile); !s)
            return sim::failStart(kProgram, s.reason());
    sim::ByteTrace trace(stator);
    if (!cl->traceFile.empty())
        if (platform::Status s = trace.appendToFile(cl->traceFile); !s)
            return sim::failStart(kProgram, s.reason());

    platform::PtyHost host(runtime, trace);
    return sim::servePty(kProgram, app, host, cl->port, [&] {
        // The terminal's path alone on stdout, for scripts; the rest on stderr.
        std::printf("%s\n", host.terminalPath().c_str());
        std::fflush(stdout);
        const std::string build = sim::stator::describeBuild(stator.parameters().profile());
        std::fprintf(stderr, "%s: %s linked at %s, serial %lld, hardware %s (%s)\n", kProgram,
                     host.terminalPath().c_str(), cl->port.c_str(), cl->options.serialNo,
                     cl->options.hardware.c_str(), build.c_str());
    });
}
