#pragma once

#include "hardware_profile.h"

#include <map>
#include <string>
#include <vector>

namespace sim::stator {

// One stored parameter of the stator: the codes of the configuration
// program's parameter table with what the firmware accepts for each.
struct ParameterRow {
    int code;
    const char* name;
    double defaultValue;
    int decimals;  // digits after the point in replies; 0 stores whole numbers
    double min;
    double max;
    std::vector<double> allowed;  // when not empty, the only values accepted
    bool writable;
};

const std::vector<ParameterRow>& parameterTable();
const ParameterRow* findParameter(int code);

// The stator's non-volatile parameter set, as the factory set it up for
// its build.
class ParameterStore {
public:
    explicit ParameterStore(const HardwareProfile& profile = {});

    const HardwareProfile& profile() const { return profile_; }

    bool has(int code) const { return values_.count(code) != 0; }
    // The stored value; 0 for a code that is not a parameter.
    double value(int code) const;
    int intValue(int code) const;

    // A write from the host: stored when the row is writable and the value
    // acceptable to the row (whole-number rows round) and to the build.
    // False leaves the value as it was.
    bool write(int code, double value);
    // Sets a value regardless of the write rules (factory set-up, options,
    // rotor data taken over). Code 099 stays the build's.
    void set(int code, double value);

private:
    HardwareProfile profile_;
    std::map<int, double> values_;
    std::map<int, std::vector<double>> buildLimits_;
};

}  // namespace sim::stator
