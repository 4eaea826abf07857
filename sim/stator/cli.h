#pragma once

#include "options.h"

#include "platform/status.h"

#include <string>
#include <vector>

namespace sim::stator {

// The command line of stator-sim.
struct CommandLine {
    std::string port;           // where the link to the terminal goes
    std::string logFile;        // empty: log only in memory
    std::string traceFile;      // empty: no byte trace
    bool paced = false;         // at the host's line rate
    std::string canDevice;      // "plugin:interface" the CAN messages go to; empty: no CAN
    int canFloodPerSecond = 0;  // load test: frames/s in total instead of the periods
    bool help = false;
    Options options;
};

// args without the program name; anything unknown, missing or out of range
// is refused with a reason.
platform::Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace sim::stator
