// dmm-sim: a simulated bench multimeter on a pseudo-terminal, in real time.

#include "cli.h"
#include "dmm_sim.h"

#include "sim/common/byte_trace.h"
#include "sim/common/sim_program.h"

#include "platform/pty_host.h"
#include "platform/qt_runtime.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr char kProgram[] = "dmm-sim";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The command line is parsed before any device exists, so a refused line or a help request
    // exits without opening a terminal.
    auto cl = sim::dmm::parseCommandLine(sim::argumentsOf(argc, argv));
    if (!cl) return sim::refuseCommandLine(kProgram, cl.reason(), sim::dmm::usageText());
    if (cl->help) return sim::showHelp(sim::dmm::usageText());

    platform::QtRuntime runtime;
    // The source captures the FixedChannels inside cl by pointer, so cl must outlive dmm; both
    // live until main returns.
    sim::dmm::DmmSim dmm(runtime, cl->channels.source(), cl->seed);
    // The faults are copied once; later changes to cl do not reach the meter.
    dmm.faults() = cl->faults;
    if (!cl->logFile.empty())
        if (platform::Status s = dmm.log().appendToFile(cl->logFile); !s)
            return sim::failStart(kProgram, s.reason());
    // servePty is handed trace rather than dmm, so the host reaches the meter through the trace.
    sim::ByteTrace trace(dmm);
    if (!cl->traceFile.empty())
        if (platform::Status s = trace.appendToFile(cl->traceFile); !s)
            return sim::failStart(kProgram, s.reason());

    const sim::ServeOptions serve{cl->port, cl->paced};
    // servePty calls this only after the terminal has opened.
    return sim::servePty(kProgram, app, runtime, trace, serve, [&](const auto& host) {
        // The terminal's path alone on stdout, for scripts; the rest on stderr.
        std::printf("%s\n", host.terminalPath().c_str());
        // Flushing at once lets a script reading stdout get the path while the program keeps
        // running.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s linked at %s\n", kProgram, host.terminalPath().c_str(),
                     cl->port.c_str());
    });
}
