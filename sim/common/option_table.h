#pragma once

#include "platform/status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// One row of a simulator program's command line. A row without a name is a
// heading in the help text.
struct Option {
    std::string name;       // "--serial"
    std::string valueName;  // "N"; empty for a switch
    std::string help;       // one line in --help
    // Takes the value ("" for a switch); a failure says what is wrong with it.
    std::function<platform::Status(const std::string& value)> apply;
    bool required = false;
};

struct OptionTable {
    std::string synopsis;  // "stator-sim --port PATH [options]"
    std::string about;     // what the program does
    std::vector<Option> options;
};

enum class Parsed { Run, Help };

// Applies args (without the program name) row by row. "--help" or "-h"
// anywhere asks for the help text and ends parsing at once.
platform::Result<Parsed> parseOptions(const OptionTable& table,
                                      const std::vector<std::string>& args);
// "usage: ..." and every row, aligned.
std::string helpText(const OptionTable& table);

// Row makers. Numbers are read by platform/text_format.h and refused with a
// reason that names the option and the text given.
Option heading(std::string text);
Option flag(std::string name, std::string help, bool& target, bool value = true);
Option action(std::string name, std::string help, std::function<void()> apply);
Option text(std::string name, std::string valueName, std::string help, std::string& target);
Option checkedText(std::string name, std::string valueName, std::string help,
                   std::function<platform::Status(const std::string&)> apply);
Option integer(std::string name, std::string valueName, std::string help, long long lo,
               long long hi, std::function<void(long long)> set);
// Up to eight hex digits, no prefix.
Option hex32(std::string name, std::string valueName, std::string help,
             std::function<void(uint32_t)> set);
Option requiredOption(Option option);

// Rows every simulator program has, worded alike.
constexpr long long kMaxSeed = 0xFFFFFFFF;  // the line noise takes 32 bits
Option portOption(std::string& path);       // --port PATH, required
Option traceOption(std::string& file);      // --trace FILE
Option noiseOption(int& oneIn);             // --noise N
Option pacedOption(bool& paced);            // --paced

}  // namespace sim
