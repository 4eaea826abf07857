/*
 * Declares stator-sim's options in one table that both parses the arguments and prints the help.
 * optionTable binds each option to a field of the CommandLine it is given, so parsing writes into
 * it directly. usageText builds the table on a throwaway CommandLine only to render text.
 * parseCommandLine runs the table and then checks the one rule that involves two options.
 */
#include "cli.h"

#include "screens.h"

#include "sim/common/option_table.h"

namespace sim::stator {

namespace {

// Upper bounds given to the integer options; a value beyond its bound fails the parse rather than
// being clamped.
constexpr long long kMaxSerialNo = 999999999;
constexpr long long kMaxFirmware = 99999;
constexpr long long kMaxSlowMs = 60000;  // beyond any time-out the programs use
constexpr long long kMaxTruncate = 64;   // longer than any reply
// Leading garbage of --noisy: what a line picks up when a device powers up.
constexpr char kNoisyPrefix[] = "xx";
// Far above a full 500 kbit/s bus (about 4500 frames/s), well within what
// virtualcan carries between two processes.
constexpr long long kMaxCanFlood = 100000;

// The lambdas capture references into cl, so the table must not outlive that CommandLine; both
// callers keep the two in one scope.
OptionTable optionTable(CommandLine& cl) {
    Options& o = cl.options;
    Faults& f = o.faults;
    return OptionTable{
        "stator-sim --port PATH [options]",
        "Simulates a torque meter's stator on a new pseudo-terminal linked at PATH.",
        {
            portOption(cl.port),
            integer("--serial", "N", "rotor serial number, code 110 (default 10001)", 0,
                    kMaxSerialNo, [&o](long long n) { o.serialNo = n; }),
            checkedText("--hardware", "CODE",
                        "hardware code 099, 7 digits; the parameters follow it (default 1000001)",
                        [&o](const std::string& v) {
                            // A rejected code leaves o.hardware unchanged, and the failure quotes
                            // the text given.
                            if (!validHardwareCode(v))
                                return platform::Status::failed(
                                    "--hardware needs seven digits, not \"" + v + "\"");
                            o.hardware = v;
                            return platform::Status::done();
                        }),
            integer("--firmware", "N",
                    "firmware version, code 098 (default 250 = 2.50; 99 and below as is)", 0,
                    kMaxFirmware, [&o](long long n) { o.firmware = static_cast<double>(n); }),
            text("--log", "FILE", "append every request received to FILE, one line each",
                 cl.logFile),
            traceOption(cl.traceFile),
            pacedOption(cl.paced),
            flag("--no-rotor", "no rotor: IR signal low, rotor data unreadable", o.rotorPresent,
                 false),
            checkedText(
                "--alarm", "KIND",
                "torque-max, torque-min, speed-max or speed-min past its limit now and then",
                [&o](const std::string& v) {
                    const auto alarm = drivenAlarmNamed(v);
                    // An unknown name leaves o.alarm untouched and fails the parse with the
                    // accepted names.
                    if (!alarm)
                        return platform::Status::failed(
                            "--alarm needs torque-max, torque-min, speed-max or "
                            "speed-min, not \"" +
                            v + "\"");
                    o.alarm = *alarm;
                    return platform::Status::done();
                }),
            integer("--seed", "N", "seed of measurement and line noise (default 1)", 0, kMaxSeed,
                    [&o](long long n) { o.noiseSeed = static_cast<uint64_t>(n); }),
            heading("CAN:"),
            text("--can", "DEVICE",
                 "send the CAN messages on DEVICE, e.g. virtualcan:can0 (default: no CAN)",
                 cl.canDevice),
            integer("--can-flood", "N",
                    "load test: N frames/s in total over the eleven identifiers (needs --can)", 1,
                    kMaxCanFlood,
                    [&cl](long long n) { cl.canFloodPerSecond = static_cast<int>(n); }),
            heading("faults:"),
            flag("--silent", "answer nothing", f.silent),
            integer("--slow", "MS", "answer MS milliseconds after each request", 1, kMaxSlowMs,
                    [&f](long long n) { f.slowMs = static_cast<int>(n); }),
            noiseOption(f.noiseOneIn),
            action("--noisy", "old switch, kept for scripts: two garbage bytes before each reply",
                   [&f] { f.leadingGarbage = kNoisyPrefix; }),
            flag("--short", "replies without padding (under 14 bytes)", f.shortReplies),
            integer("--truncate", "N", "send only the first N bytes of each reply", 1, kMaxTruncate,
                    [&f](long long n) { f.truncateAfter = static_cast<int>(n); }),
            flag("--rotor-unreadable", "rotor data fail their check: a transfer ends with bit 14",
                 f.rotorUnreadable),
            flag("--rotor-silent",
                 "the rotor never answers: no status reply for a minute after a transfer request",
                 f.rotorSilent),
        }};
}

// The hardware codes a demo user may want to try, after the options.
std::string hardwareCodesText() {
    // Each code is followed by the build it describes, so the help shows which parameters each
    // code brings.
    std::string out = "hardware codes worth trying (--hardware CODE):\n";
    for (const std::string& code : hardwareCodesWorthTrying())
        out += "  " + code + "  " + describeBuild(profileOf(code)) + "\n";
    return out;
}

}  // namespace

std::string usageText() {
    // Only the option texts are used; the fields bound to this CommandLine are never read.
    CommandLine unused;
    return helpText(optionTable(unused)) + hardwareCodesText() + TerminalScreens::keysText();
}

platform::Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // Options write into cl as they are parsed; on failure cl is discarded and only the reason
    // returns.
    const auto parsed = parseOptions(optionTable(cl), args);
    if (!parsed) return platform::Result<CommandLine>::failed(parsed.reason());
    // Help is flagged rather than returned early, and it skips the cross-check below.
    cl.help = *parsed == Parsed::Help;
    // Checked after all options are read because it involves two of them. The table's minimum of 1
    // means a count above 0 can only come from --can-flood.
    if (!cl.help && cl.canFloodPerSecond > 0 && cl.canDevice.empty())
        return platform::Result<CommandLine>::failed("--can-flood needs --can DEVICE");
    return cl;
}

}  // namespace sim::stator
