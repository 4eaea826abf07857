#pragma once

#include <string>
#include <vector>

namespace sim::stator {

// The hardware configuration (code 099) of a stator built as standard.
inline constexpr char kDefaultHardware[] = "1000001";

// Seven decimal digits, as the hardware configuration is written.
bool validHardwareCode(const std::string& text);

// What a stator built to a hardware code has fitted, read from the code's
// seven digits as the configuration program reads them. A digit the program
// gives no meaning leaves the feature out (position 7: both sensors fitted,
// as a stator measures its speed somehow).
struct HardwareProfile {
    std::string code = kDefaultHardware;
    int voltageOutputs = 1;              // 1: outputs with a selectable source (0 to 2)
    bool currentOutput = false;          // 3
    bool secondRange = false;            // 4: "1" or "2"
    bool statorTemperatures = false;     // 4: "2", carried in CAN message 3
    bool outputRangeSelectable = false;  // 5: voltage range of output 1
    bool dualRangeVariant = false;       // 6: "1", range switched by command 112
    bool temperatureVariant = false;     // 6: "2", CAN messages 3 and 4 carry temperatures
    bool speedA = true;                  // 7: inductive sensor fitted
    bool speedB = false;                 // 7: magnetic/optical sensor fitted

    // Digit at position 1..7 as written, '0' outside.
    char digit(int position) const;
};

// An invalid code gives the standard build.
HardwareProfile profileOf(const std::string& code);

// The build in a few words, for a demo user: "outputs 1+2, current, 2 ranges, ...".
std::string describeBuild(const HardwareProfile& profile);

// Codes that between them show every case of the program's field filling.
const std::vector<std::string>& hardwareCodesWorthTrying();

// Output sources (codes 196, 197).
namespace source {
inline constexpr double kSpeedB = 0;
inline constexpr double kTorque1FilterA = 1;
inline constexpr double kTorque2FilterA = 3;
inline constexpr double kSpeedA = 11;
inline constexpr double kTorque1FilterB = 12;
inline constexpr double kTorque2FilterB = 13;
// What an output that is not fitted holds: a source none of the program's
// lists offers, so its box shows only "N.C.".
inline constexpr double kNone = 2;
}  // namespace source

// The sources the configuration program lists for voltage output 1 or 2 of
// this build, in its order; empty when the output is not fitted.
std::vector<double> outputSources(const HardwareProfile& profile, int output);

// A parameter as this build leaves the factory, over the table's default.
// A fixed one belongs to a feature that is not fitted: writes cannot change it.
struct FactorySetting {
    int code;
    double value;
    bool fixed;
};
std::vector<FactorySetting> factorySettings(const HardwareProfile& profile);

// Codes whose writes this build limits to some values of what the table
// row accepts (fixed codes, the output sources, the speed sensor choice).
struct BuildLimit {
    int code;
    std::vector<double> allowed;
};
std::vector<BuildLimit> buildLimits(const HardwareProfile& profile);

}  // namespace sim::stator
