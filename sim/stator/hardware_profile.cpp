/*
 * Reads a seven-digit hardware code into a HardwareProfile and works out what that build changes
 * in the parameter table. profileOf sets the feature flags digit by digit. outputSources,
 * factorySettings and buildLimits then work from the profile, and buildLimits is built from the
 * other two so fixed settings and source lists stay in step. describeBuild and the list of codes
 * to try are for showing builds to a demo user.
 */
#include "hardware_profile.h"

#include <algorithm>

namespace sim::stator {

namespace {

// Temperatures move slowly: once a second is plenty.
constexpr double kTemperaturePeriodMs = 1000;
constexpr double kOff = 0;

// Code 204: which speed sensor the stator measures with.
constexpr double kSensorB = 0;
constexpr double kSensorA = 1;
constexpr double kSensorBoth = 2;

bool contains(const std::vector<double>& values, double v) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

// Both sensors give 2, otherwise A alone gives 1 and B gives 0. A profile from profileOf always
// has at least one sensor, since digit 7 cannot be both '0' and '1'.
double speedSensorInUse(const HardwareProfile& p) {
    if (p.speedA && p.speedB) return kSensorBoth;
    return p.speedA ? kSensorA : kSensorB;
}

// Output 2 shows the speed by default, output 1 the torque.
double output2Default(const std::vector<double>& sources) {
    // Speed A is tried before speed B, so a list holding both gives 11. A list with no speed falls
    // back to torque 1 filter B.
    for (const double s : {source::kSpeedA, source::kSpeedB})
        if (contains(sources, s)) return s;
    return source::kTorque1FilterB;
}

}  // namespace

bool validHardwareCode(const std::string& text) {
    if (text.size() != 7) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

char HardwareProfile::digit(int position) const {
    if (position < 1 || position > static_cast<int>(code.size())) return '0';
    return code[static_cast<size_t>(position - 1)];
}

HardwareProfile profileOf(const std::string& code) {
    HardwareProfile p;
    // An invalid code returns the default profile untouched, with kDefaultHardware as its code
    // rather than the rejected text.
    if (!validHardwareCode(code)) return p;
    p.code = code;
    const char outputs = p.digit(1);
    // Any digit 1 other than '1' or '2' gives no voltage outputs.
    p.voltageOutputs = outputs == '1' ? 1 : outputs == '2' ? 2 : 0;
    p.currentOutput = p.digit(3) == '1';
    p.secondRange = p.digit(4) == '1' || p.digit(4) == '2';
    p.statorTemperatures = p.digit(4) == '2';
    p.outputRangeSelectable = p.digit(5) == '1';
    p.dualRangeVariant = p.digit(6) == '1';
    p.temperatureVariant = p.digit(6) == '2';
    // Digit 7 '0' means B only, '1' means A only, and any other digit ('2' or one with no meaning)
    // means both.
    p.speedA = p.digit(7) != '0';
    p.speedB = p.digit(7) != '1';
    return p;
}

std::string describeBuild(const HardwareProfile& p) {
    static const char* const kOutputs[] = {"no voltage output", "output 1", "outputs 1+2"};
    // voltageOutputs indexes the array directly, so this relies on it being 0 to 2 as profileOf
    // sets it.
    std::string d = kOutputs[p.voltageOutputs];
    if (p.voltageOutputs > 0)
        d += p.outputRangeSelectable ? " (range selectable)" : " (range fixed)";
    if (p.currentOutput) d += ", current output";
    d += p.statorTemperatures ? ", 2 ranges + stator temperatures"
         : p.secondRange      ? ", 2 ranges"
                              : ", 1 range";
    if (p.dualRangeVariant) d += ", dual-range variant";
    if (p.temperatureVariant) d += ", temperature variant";
    d += p.speedA && p.speedB ? ", speed A+B" : p.speedA ? ", speed A" : ", speed B";
    return d;
}

const std::vector<std::string>& hardwareCodesWorthTrying() {
    static const std::vector<std::string> codes = {kDefaultHardware, "2011112", "1000021",
                                                   "1002002", "0000000"};
    return codes;
}

std::vector<double> outputSources(const HardwareProfile& p, int output) {
    // Output 2 on a one-output build, or an output number outside 1..2, gives an empty list.
    if (output < 1 || output > p.voltageOutputs) return {};
    // The program's lists: the speed of a fitted sensor by its digit only.
    const bool listA = p.digit(7) == '1' || p.digit(7) == '2';
    const bool listB = p.digit(7) == '0' || p.digit(7) == '2';
    std::vector<double> s = {source::kTorque1FilterA};
    // Example: 1000001 lists 1 and 11, and 2000001 lists 1, 12 and 11.
    if (p.secondRange || p.voltageOutputs == 2) s.push_back(source::kTorque1FilterB);
    if (listA) s.push_back(source::kSpeedA);
    if (p.secondRange) {
        s.push_back(source::kTorque2FilterA);
        s.push_back(source::kTorque2FilterB);
    }
    if (listB) s.push_back(source::kSpeedB);
    return s;
}

std::vector<FactorySetting> factorySettings(const HardwareProfile& p) {
    const bool output1 = p.voltageOutputs >= 1;
    const bool output2 = p.voltageOutputs >= 2;
    const bool temperatures = p.temperatureVariant || p.statorTemperatures;
    std::vector<FactorySetting> s;
    // Without a second range, the range 2 sensitivities, rated torque and torque limits are zeroed
    // and fixed.
    if (!p.secondRange)
        for (const int code : {104, 105, 106, 192, 193}) s.push_back({code, 0, true});
    s.push_back({196, output1 ? source::kTorque1FilterA : source::kNone, !output1});
    // Output 2's default is taken from its own source list, so it is always one the build offers.
    s.push_back({197, output2 ? output2Default(outputSources(p, 2)) : source::kNone, !output2});
    s.push_back({198, temperatures ? 3.0 : 4.0, false});  // "Temperature Stator" or "Status"
    // The output 1 voltage range is open only when output 1 is fitted and its range is selectable.
    s.push_back({200, 0, !(output1 && p.outputRangeSelectable)});
    s.push_back({201, 0, !output2});
    s.push_back({202, 0, !p.currentOutput});
    s.push_back({203, 0, !p.currentOutput});
    // Code 204 is never fixed; buildLimits narrows it to the sensors that are fitted.
    s.push_back({204, speedSensorInUse(p), false});
    s.push_back({205, 0, !output1});
    // Message 3 runs every second for either temperature feature, and message 4 only for the
    // temperature variant.
    s.push_back({356, temperatures ? kTemperaturePeriodMs : kOff, false});
    s.push_back({352, p.temperatureVariant ? kTemperaturePeriodMs : kOff, false});
    return s;
}

// Each fixed setting becomes a single allowed value. The source lists of 196/197 are added only
// for fitted outputs, which are exactly the ones not fixed, so neither code appears twice.
std::vector<BuildLimit> buildLimits(const HardwareProfile& p) {
    std::vector<BuildLimit> limits;
    for (const FactorySetting& f : factorySettings(p))
        if (f.fixed) limits.push_back({f.code, {f.value}});
    for (const int output : {1, 2})
        if (output <= p.voltageOutputs) limits.push_back({195 + output, outputSources(p, output)});
    // The allowed values follow the profile flags: the standard build 1000001 allows only 1.
    std::vector<double> sensors;
    if (p.speedB) sensors.push_back(kSensorB);
    if (p.speedA) sensors.push_back(kSensorA);
    if (p.speedA && p.speedB) sensors.push_back(kSensorBoth);
    limits.push_back({204, sensors});
    return limits;
}

}  // namespace sim::stator
