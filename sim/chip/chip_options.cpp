/*
 * Turns chip-sim's arguments into a ChipCommandLine. optionTable describes every option with a
 * setter bound to fields of one ChipCommandLine, and parseOptions fills it. validateChipOptions
 * then checks combinations that no single option can check on its own. chipUsage builds the same
 * table over a throwaway ChipCommandLine only to print its help text.
 */
#include "chip_options.h"

#include "chip_devices.h"

#include "sim/common/option_table.h"

namespace sim {

namespace {

constexpr int kMaxUclk = 64;               // far above any crystal the family runs with
constexpr size_t kMaxStampLength = 64;     // a ROM stamp is a short text
// The parser accepts 0..999, and validateChipOptions then rejects codes that have no table row,
// such as 10.
constexpr long long kMaxDeviceCode = 999;  // the table says which exist
constexpr long long kMaxRecord = 1'000'000'000;
constexpr long long kMaxRecordUs = 10'000'000;  // far beyond the programmer's 2 s per record

platform::Status failed(std::string reason) {
    return platform::Status::failed(std::move(reason));
}

// The setters and references capture cl's fields, so the returned table must not be used after cl
// is gone; parseChipCommandLine keeps both in one scope.
OptionTable optionTable(ChipCommandLine& cl) {
    ChipOptions& o = cl.options;
    ChipFaults& f = o.faults;
    return OptionTable{
        "chip-sim --port PATH --device CODE [options]",
        "Plays a chip's boot ROM on a new pseudo-terminal linked at PATH.",
        {
            portOption(cl.port),
            requiredOption(integer("--device", "CODE", "device code (0..22, not 10) of the chip", 0,
                                   kMaxDeviceCode,
                                   [&o](long long n) { o.deviceCode = static_cast<int>(n); })),
            hex32("--id", "HEX", "identifier read at 0000BFF4 (default: the device's own)",
                  [&o](uint32_t v) { o.identifier = v; }),
            text("--stamp", "TEXT", "no identifier; ROM version stamp TEXT where the table puts it",
                 o.stamp),
            hex32("--stamp-at", "HEX", "address of the stamp (for texts outside the table)",
                  [&o](uint32_t v) { o.stampAddress = v; }),
            flag("--echo", "echo every byte (single-wire K-line)", o.echo),
            integer("--uclk", "N", "chip clock as the programmer's UClk (default 4: 9600 baud)", 1,
                    kMaxUclk, [&o](long long n) { o.uclk = static_cast<int>(n); }),
            flag("--autobaud", "take the rate of the first byte instead of checking it",
                 o.autobaud),
            text("--log", "FILE", "append the request log to FILE, one line each", o.logFile),
            traceOption(cl.traceFile),
            pacedOption(cl.paced),
            text("--dump", "FILE", "write the flash image (binary, whole flash) to FILE at exit",
                 cl.dumpFile),
            text("--loader-version", "TEXT", "flash loader version text", o.loaderVersion),
            flag("--old-loader", "flash loader without version query", o.oldLoader),
            integer("--record-us", "N",
                    "loader answers a download record N microseconds after its last byte", 0,
                    kMaxRecordUs, [&o](long long n) { o.recordUs = n; }),
            integer("--seed", "N", "seed of the line noise (default 1)", 0, kMaxSeed,
                    [&o](long long n) { o.noiseSeed = static_cast<uint32_t>(n); }),
            heading("faults:"),
            flag("--silent", "answer nothing (an echo still comes back)", f.silent),
            flag("--no-prompt", "leave start characters unanswered", f.noPrompt),
            flag("--wrong-ack", "refuse commands with a wrong acknowledgement", f.wrongAck),
            noiseOption(f.noiseOneIn),
            integer("--refuse-record", "N", "loader refuses download record N with 05", 1,
                    kMaxRecord, [&f](long long n) { f.refuseRecord = static_cast<int>(n); }),
            integer("--no-ack-record", "N", "loader never acknowledges download record N", 1,
                    kMaxRecord, [&f](long long n) { f.noAckRecord = static_cast<int>(n); }),
            text("--stall", "LETTERS", "loader commands that start but never finish (e.g. bcs)",
                 f.stalledCommands),
            text("--loader-message", "TEXT", "loader message in blank checks and downloads",
                 f.loaderMessage),
        }};
}

}  // namespace

platform::Status validateChipOptions(const ChipOptions& o) {
    const ChipDevice* device = findChipDevice(o.deviceCode);
    // The checks run in a fixed order and the first failure is the reason returned, so an unknown
    // device is reported before anything else.
    if (!device) return failed("no device with code " + std::to_string(o.deviceCode));
    // The range is checked again here, so options built without the parser are held to the same
    // 1..64.
    if (o.uclk < 1 || o.uclk > kMaxUclk)
        return failed("clock " + std::to_string(o.uclk) + " out of range 1.." +
                      std::to_string(kMaxUclk));
    if (o.faults.noiseOneIn < 0) return failed("noise must be 0 (off) or one byte in n");
    if (o.faults.loaderMessage.find('@') != std::string::npos ||
        o.loaderVersion.find_first_of("\r\n") != std::string::npos)
        return failed("loader texts must not hold @ or line ends");
    // stampAddress is optional, so --stamp-at 0 counts as given and still needs --stamp.
    if (o.stampAddress && o.stamp.empty()) return failed("--stamp-at needs --stamp");
    // Any explicit --id, even 0, clashes with a stamp. The device's default identifier does not,
    // because it is used only when identifier is unset.
    if (o.identifier && !o.stamp.empty())
        return failed(
            "an identifier and a ROM stamp exclude each other: a stamp chip has no "
            "identifier");
    if (!o.stamp.empty()) {
        if (o.stamp.size() > kMaxStampLength) return failed("stamp text longer than 64 characters");
        // An explicit address skips the table lookup, so any text up to 64 characters can be
        // placed. Without one, the text must match a table entry exactly.
        if (!o.stampAddress && !romStampAddress(o.stamp))
            return failed("stamp \"" + o.stamp +
                          "\" is not in the ROM stamp table; give --stamp-at");
    }
    return platform::Status::done();
}

platform::Result<ChipCommandLine> parseChipCommandLine(const std::vector<std::string>& args) {
    using Outcome = platform::Result<ChipCommandLine>;
    ChipCommandLine cl;
    const auto parsed = parseOptions(optionTable(cl), args);
    if (!parsed) return Outcome::failed(parsed.reason());
    // Help returns before validateChipOptions, so none of its checks apply to a help request.
    cl.help = *parsed == Parsed::Help;
    if (cl.help) return cl;
    if (platform::Status s = validateChipOptions(cl.options); !s)
        return Outcome::failed(s.reason());
    return cl;
}

std::string chipUsage() {
    // Only the option descriptions are needed, so the setters bound to unused are never called.
    ChipCommandLine unused;
    return helpText(optionTable(unused));
}

}  // namespace sim
