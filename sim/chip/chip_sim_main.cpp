// chip-sim: plays a chip's boot ROM and flash loader on a pseudo-terminal until SIGINT,
// SIGTERM or SIGHUP; with --dump the flash image is written at the end.

#include "chip_options.h"
#include "chip_simulator.h"
#include "flash_loader.h"
#include "hex_text.h"
#include "platform/pty_host.h"
#include "platform/qt_runtime.h"

#include "sim/common/byte_trace.h"
#include "sim/common/sim_program.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

constexpr char kProgram[] = "chip-sim";

// Builds the one-line start-up summary: autobaud replaces the rate, a stamp replaces the
// identifier, and a packet boot ROM shows neither. The identifier falls back to the device's
// default when --id was not given.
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
    if (o.oldLoader) text += ", old loader";
    if (o.recordUs) text += ", " + std::to_string(*o.recordUs) + " us per record";
    if (o.faults.refuseRecord > 0)
        text += ", refuses record " + std::to_string(o.faults.refuseRecord);
    if (o.faults.noAckRecord > 0)
        text += ", no acknowledgement of record " + std::to_string(o.faults.noAckRecord);
    if (!o.faults.stalledCommands.empty()) text += ", stalls " + o.faults.stalledCommands;
    return text;
}

// The whole flash, binary, first flash address first.
int writeDump(const sim::ChipSimulator& chip, const std::string& path) {
    const std::vector<uint8_t> image = sim::flashImage(chip);
    // Any earlier file is truncated. The stream is tested after close, so a failed write and a
    // failed close both return 1.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    if (out) return 0;
    std::fprintf(stderr, "%s: cannot write flash image to %s\n", kProgram, path.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A parse failure prints the reason with the usage text, and help returns through showHelp
    // before any chip is built.
    const auto cl = sim::parseChipCommandLine(sim::argumentsOf(argc, argv));
    if (!cl) return sim::refuseCommandLine(kProgram, cl.reason(), sim::chipUsage());
    if (cl->help) return sim::showHelp(sim::chipUsage());

    std::unique_ptr<sim::ChipSimulator> chip;
    try {
        // Construction can throw, and that is reported as a start failure instead of escaping
        // main.
        chip = std::make_unique<sim::ChipSimulator>(cl->options);
    } catch (const std::exception& e) {
        return sim::failStart(kProgram, e.what());
    }
    // The trace wraps the chip and is handed to servePty in its place, so it must exist before
    // serving. Its file is opened only when a trace file was given.
    sim::ByteTrace trace(*chip);
    if (!cl->traceFile.empty())
        if (platform::Status s = trace.appendToFile(cl->traceFile); !s)
            return sim::failStart(kProgram, s.reason());

    platform::QtRuntime runtime;
    const sim::ServeOptions serve{cl->port, cl->paced};
    // The callback prints the summary with the port and the host's terminal path, and flushes
    // stdout so a reader on a pipe sees the line at once.
    const int rc = sim::servePty(kProgram, app, runtime, trace, serve, [&](const auto& host) {
        std::printf("%s: %s on %s (%s)\n", kProgram, describe(*chip).c_str(), cl->port.c_str(),
                    host.terminalPath().c_str());
        std::fflush(stdout);
    });
    // A run that could not serve leaves no image to be mistaken for a result.
    return cl->dumpFile.empty() || rc != 0 ? rc : writeDump(*chip, cl->dumpFile);
}
