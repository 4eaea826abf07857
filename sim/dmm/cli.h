#pragma once

#include "channels.h"
#include "dmm_sim.h"

#include "platform/status.h"

#include <string>
#include <vector>

namespace sim::dmm {

// The command line of dmm-sim.
struct CommandLine {
    std::string port;       // where the link to the terminal goes
    std::string logFile;    // empty: log only in memory
    std::string traceFile;  // empty: no byte trace
    bool paced = false;     // at the host's line rate
    uint32_t seed = 1;
    bool help = false;
    Faults faults;
    FixedChannels channels;
};

// args without the program name; anything unknown, missing or out of range
// is refused with a reason.
platform::Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace sim::dmm
