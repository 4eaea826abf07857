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
    // Flash loader: download record n (from 1) is refused with 05; 0 = none.
    int refuseRecord = 0;
    // Flash loader: download record n (from 1) is never acknowledged; 0 = none.
    int noAckRecord = 0;
    // Flash loader commands (letters) that start but never finish.
    std::string stalledCommands{};
    // Flash loader: a message between 40 bytes in blank checks and downloads.
    std::string loaderMessage{};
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
    // Answer of the flash loader's version query.
    std::string loaderVersion = "FLASHLOADER V2.3";
    // An old loader: no version query, text records only, no binary read.
    bool oldLoader = false;
    // Flash loader: time from a download record's last byte to its answer;
    // unset, the flash's own (per byte of the record plus a turn-around).
    std::optional<int64_t> recordUs;
};

// Done when the options describe a chip the simulator can play.
platform::Status validateChipOptions(const ChipOptions& options);

struct ChipCommandLine {
    std::string port;       // path of the terminal link
    std::string traceFile;  // empty: no byte trace
    bool paced = false;     // at the host's line rate
    std::string dumpFile;   // empty: no flash image written at exit
    ChipOptions options;
    bool help = false;
};

// The program's arguments (without the program name); a refusal says why.
platform::Result<ChipCommandLine> parseChipCommandLine(const std::vector<std::string>& args);
std::string chipUsage();

}  // namespace sim
