#include "chip_options.h"

#include "chip_devices.h"

#include <cctype>
#include <functional>
#include <map>

namespace sim {

namespace {

constexpr int kMaxUclk = 64;            // far above any crystal the family runs with
constexpr size_t kMaxStampLength = 64;  // a ROM stamp is a short text

std::optional<uint32_t> parseHex(const std::string& text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const int d = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return v;
}

std::optional<int> parseDecimal(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::string validateChipOptions(const ChipOptions& o) {
    const ChipDevice* device = findChipDevice(o.deviceCode);
    if (!device) return "no device with code " + std::to_string(o.deviceCode);
    if (o.uclk < 1 || o.uclk > kMaxUclk)
        return "clock " + std::to_string(o.uclk) + " out of range 1.." + std::to_string(kMaxUclk);
    if (o.faults.noiseOneIn < 0) return "noise must be 0 (off) or one byte in n";
    if (o.stampAddress && o.stamp.empty()) return "--stamp-at needs --stamp";
    if (o.identifier && !o.stamp.empty())
        return "an identifier and a ROM stamp exclude each other: a stamp chip has no identifier";
    if (!o.stamp.empty()) {
        if (o.stamp.size() > kMaxStampLength) return "stamp text longer than 64 characters";
        if (!o.stampAddress && !romStampAddress(o.stamp))
            return "stamp \"" + o.stamp + "\" is not in the ROM stamp table; give --stamp-at";
    }
    return {};
}

bool parseChipCommandLine(const std::vector<std::string>& args, ChipCommandLine* out,
                          std::string* error) {
    ChipCommandLine cl;
    ChipOptions& o = cl.options;
    bool haveDevice = false;
    using Handler = std::function<std::string(const std::string&)>;
    const std::map<std::string, Handler> withValue = {
        {"--port",
         [&](const std::string& v) {
             cl.port = v;
             return std::string();
         }},
        {"--device",
         [&](const std::string& v) {
             auto n = parseDecimal(v);
             if (!n) return "--device needs a decimal device code, not \"" + v + "\"";
             o.deviceCode = *n;
             haveDevice = true;
             return std::string();
         }},
        {"--id",
         [&](const std::string& v) {
             o.identifier = parseHex(v);
             return o.identifier ? std::string()
                                 : "--id needs up to 8 hex digits, not \"" + v + "\"";
         }},
        {"--stamp",
         [&](const std::string& v) {
             o.stamp = v;
             return std::string();
         }},
        {"--stamp-at",
         [&](const std::string& v) {
             o.stampAddress = parseHex(v);
             return o.stampAddress ? std::string()
                                   : "--stamp-at needs a hex address, not \"" + v + "\"";
         }},
        {"--uclk",
         [&](const std::string& v) {
             auto n = parseDecimal(v);
             if (!n) return "--uclk needs a decimal number, not \"" + v + "\"";
             o.uclk = *n;
             return std::string();
         }},
        {"--noise",
         [&](const std::string& v) {
             auto n = parseDecimal(v);
             if (!n || *n < 1)
                 return "--noise needs a number n >= 1 (one byte in n), not \"" + v + "\"";
             o.faults.noiseOneIn = *n;
             return std::string();
         }},
        {"--seed",
         [&](const std::string& v) {
             auto n = parseDecimal(v);
             if (!n) return "--seed needs a decimal number, not \"" + v + "\"";
             o.noiseSeed = static_cast<uint32_t>(*n);
             return std::string();
         }},
        {"--log",
         [&](const std::string& v) {
             o.logFile = v;
             return std::string();
         }},
    };
    const std::map<std::string, bool*> flags = {
        {"--echo", &o.echo},
        {"--silent", &o.faults.silent},
        {"--no-prompt", &o.faults.noPrompt},
        {"--wrong-ack", &o.faults.wrongAck},
        {"--autobaud", &o.autobaud},
        {"--help", &cl.help},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (auto f = flags.find(a); f != flags.end()) {
            *f->second = true;
            continue;
        }
        auto h = withValue.find(a);
        if (h == withValue.end()) {
            *error = "unknown option \"" + a + "\"";
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = a + " needs a value";
            return false;
        }
        if (std::string e = h->second(args[++i]); !e.empty()) {
            *error = e;
            return false;
        }
    }
    if (cl.help) {
        *out = cl;
        return true;
    }
    if (cl.port.empty() || !haveDevice) {
        *error = "--port and --device are required";
        return false;
    }
    if (std::string e = validateChipOptions(o); !e.empty()) {
        *error = e;
        return false;
    }
    *out = cl;
    return true;
}

std::string chipUsage() {
    return "usage: chip-sim --port PATH --device CODE [options]\n"
           "  --port PATH      symbolic link to the pseudo-terminal the chip listens on\n"
           "  --device CODE    device code (0..22, not 10) of the chip to play\n"
           "  --id HEX         identifier read at 0000BFF4 (default: the device's own)\n"
           "  --stamp TEXT     no identifier; ROM version stamp TEXT where the stamp table puts "
           "it\n"
           "  --stamp-at HEX   address of the stamp (for texts outside the table)\n"
           "  --echo           echo every byte (single-wire K-line)\n"
           "  --silent         answer nothing\n"
           "  --no-prompt      leave start characters unanswered\n"
           "  --wrong-ack      refuse commands with a wrong acknowledgement\n"
           "  --noise N        corrupt about one byte in N towards the host\n"
           "  --seed N         seed of the noise (default 1)\n"
           "  --uclk N         chip clock as the programmer's UClk (default 4: 9600 baud)\n"
           "  --autobaud       take the rate of the first byte instead of checking it\n"
           "  --log FILE       append the request log to FILE\n";
}

}  // namespace sim
