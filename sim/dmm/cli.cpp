/*
 * Builds dmm-sim's option table bound to a CommandLine's fields, and uses that one table both to
 * render help and to parse arguments, so the two cannot disagree. Each option's action writes
 * straight into the CommandLine the table was built around, and the fault options write into its
 * Faults.
 */
#include "cli.h"

#include "sim/common/option_table.h"

namespace sim::dmm {

namespace {

constexpr long long kMaxSlowMs = 60000;  // beyond any time-out the programs use

// The actions capture cl (and its faults) by reference, so the table may only be used while that
// CommandLine is alive.
OptionTable optionTable(CommandLine& cl) {
    Faults& f = cl.faults;
    return OptionTable{
        "dmm-sim --port PATH [options]",
        "Simulates a bench multimeter with scanner card on a new pseudo-terminal linked at PATH.",
        {
            portOption(cl.port),
            checkedText("--channel", "N=VALUE",
                        "scanner channel N reads VALUE (volts, amperes on 121); repeatable",
                        [&cl](const std::string& v) { return parseChannelValue(v, cl.channels); }),
            text("--log", "FILE", "append every command received to FILE, one line each",
                 cl.logFile),
            traceOption(cl.traceFile),
            pacedOption(cl.paced),
            integer("--seed", "N", "seed of the line noise (default 1)", 0, kMaxSeed,
                    [&cl](long long n) { cl.seed = static_cast<uint32_t>(n); }),
            heading("faults:"),
            flag("--silent", "answer nothing", f.silent),
            flag("--garbage", "readings arrive as bytes that are no number", f.garbage),
            integer("--slow", "MS", "readings MS milliseconds later than normal", 1, kMaxSlowMs,
                    [&f](long long n) { f.slowMs = static_cast<int>(n); }),
            noiseOption(f.noiseOneIn),
        }};
}

}  // namespace

std::string usageText() {
    // Help needs only the option descriptions, so the table is built around a throwaway
    // CommandLine whose fields nothing reads.
    CommandLine unused;
    return helpText(optionTable(unused)) +
           "scanner channels: 101-103 analog outputs A-C, 105 noise (AC), 108-110 digital\n"
           "outputs 1-3, 121 current output. Without --channel they read a stator at rest:\n"
           "0 V, 0.002 V AC, 0 A.\n";
}

platform::Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // On a refused option the reason is passed on and the partly filled CommandLine is discarded.
    const auto parsed = parseOptions(optionTable(cl), args);
    if (!parsed) return platform::Result<CommandLine>::failed(parsed.reason());
    // Help is only recorded here; main checks it and prints the help before creating any device.
    cl.help = *parsed == Parsed::Help;
    return cl;
}

}  // namespace sim::dmm
