#pragma once

#include "options.h"

#include <string>
#include <vector>

namespace sim::stator {

// The command line of stator-sim.
struct CommandLine {
    std::string port;     // where the link to the terminal goes
    std::string logFile;  // empty: log only in memory
    bool help = false;
    Options options;
};

// args without the program name. False with *error for anything unknown,
// missing or out of range.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string* error);
std::string usageText();

}  // namespace sim::stator
