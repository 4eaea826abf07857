#pragma once

#include "platform/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Ways the simulated chip can misbehave; they may change while it runs.
struct ChipFaults {
    bool silent = false;    // the chip answers nothing (a K-line still echoes)
    bool noPrompt = false;  // start characters (and later the loader's prompt) go unanswered
    bool wrongAck = false;  // commands are refused with a wrong acknowledgement
    int noiseOneIn = 0;     // about one byte in n towards the host is corrupted; 0 = clean
};

struct ChipOptions {
    int deviceCode = 8;
    // Identifier at 0000BFF4; the device's own when not given.
    std::optional<uint32_t> identifier;
    // ROM version stamp: the identifier reads as FF... and the text lies in
    // ROM at stampAddress, or where the stamp table puts it.
    std::string stamp;
    std::optional<uint32_t> stampAddress;
    bool echo = false;      // single-wire K-line: every byte comes back
    bool autobaud = false;  // take the rate of the first byte after a reset
    int uclk = 4;           // chip clock in the programmer's UClk unit
    bool resetOnOpen = true;
    ChipFaults faults;
    uint32_t noiseSeed = 1;
    std::string logFile;  // request log appended here when set
};

// Done when the options describe a chip the simulator can play.
platform::Status validateChipOptions(const ChipOptions& options);

struct ChipCommandLine {
    std::string port;       // path of the terminal link
    std::string traceFile;  // empty: no byte trace
    ChipOptions options;
    bool help = false;
};

// The program's arguments (without the program name); a refusal says why.
platform::Result<ChipCommandLine> parseChipCommandLine(const std::vector<std::string>& args);
std::string chipUsage();

}  // namespace sim
