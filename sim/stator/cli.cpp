#include "cli.h"

#include "platform/text_format.h"

namespace sim::stator {

namespace {

constexpr long long kMaxSerialNo = 999999999;
constexpr long long kMaxFirmware = 99999;
constexpr long long kMaxSlowMs = 60000;  // beyond any time-out the programs use
constexpr long long kMaxTruncate = 64;   // longer than any reply
// Leading garbage of --noisy: what a line picks up when a device powers up.
constexpr char kNoisyPrefix[] = "xx";

bool intInRange(const std::string& text, long long lo, long long hi, long long& out) {
    const auto v = platform::parseInt(text);
    if (!v || *v < lo || *v > hi) return false;
    out = *v;
    return true;
}

}  // namespace

bool validHardwareCode(const std::string& text) {
    if (text.size() != 7) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string usageText() {
    return "usage: stator-sim --port PATH [options]\n"
           "Simulates a torque meter's stator on a new pseudo-terminal linked at PATH.\n"
           "  --port PATH       symbolic link to the terminal (replaced if it is a link)\n"
           "  --serial N        rotor serial number, code 110 (default 10001)\n"
           "  --hardware CODE   hardware configuration, code 099, 7 digits (default 1000001)\n"
           "  --firmware N      firmware version, code 098 (default 250 = 2.50)\n"
           "  --log FILE        append every request received to FILE, one line each\n"
           "  --no-rotor        no rotor: IR signal low, rotor data unreadable\n"
           "faults:\n"
           "  --silent          answer nothing\n"
           "  --slow MS         answer MS milliseconds after each request\n"
           "  --noisy           send garbage before each reply\n"
           "  --short           replies without padding (under 14 bytes)\n"
           "  --truncate N      send only the first N bytes of each reply\n";
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string* error) {
    std::string localError;
    if (!error) error = &localError;
    Options& o = out.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--port") {
            if (!next(out.port)) return false;
        } else if (a == "--log") {
            if (!next(out.logFile)) return false;
        } else if (a == "--serial") {
            if (!next(v)) return false;
            if (!intInRange(v, 0, kMaxSerialNo, n)) {
                *error = "--serial: not a serial number: " + v;
                return false;
            }
            o.serialNo = n;
        } else if (a == "--hardware") {
            if (!next(v)) return false;
            if (!validHardwareCode(v)) {
                *error = "--hardware: seven digits expected: " + v;
                return false;
            }
            o.hardware = v;
        } else if (a == "--firmware") {
            if (!next(v)) return false;
            if (!intInRange(v, 0, kMaxFirmware, n)) {
                *error = "--firmware: a whole version number expected (250 = 2.50): " + v;
                return false;
            }
            o.firmware = static_cast<double>(n);
        } else if (a == "--no-rotor") {
            o.rotorPresent = false;
        } else if (a == "--silent") {
            o.faults.silent = true;
        } else if (a == "--slow") {
            if (!next(v)) return false;
            if (!intInRange(v, 1, kMaxSlowMs, n)) {
                *error = "--slow: milliseconds from 1 to 60000 expected: " + v;
                return false;
            }
            o.faults.slowMs = static_cast<int>(n);
        } else if (a == "--noisy") {
            o.faults.noise = kNoisyPrefix;
        } else if (a == "--short") {
            o.faults.shortReplies = true;
        } else if (a == "--truncate") {
            if (!next(v)) return false;
            if (!intInRange(v, 1, kMaxTruncate, n)) {
                *error = "--truncate: a byte count from 1 to 64 expected: " + v;
                return false;
            }
            o.faults.truncateAfter = static_cast<int>(n);
        } else {
            *error = "unknown argument: " + a;
            return false;
        }
    }
    if (out.port.empty() && !out.help) {
        *error = "--port PATH is required";
        return false;
    }
    return true;
}

}  // namespace sim::stator
