/*
 * Holds the fixed table of stored parameters and a store of one stator's values. The table is
 * built once, with the CAN transmit rows generated in a loop, and is indexed by code for lookups.
 * ParameterStore starts from the table defaults, then lays the hardware code and the build's
 * factory settings over them, and keeps the build's limits. write checks a value against its row
 * and the build before storing it; set stores without those checks.
 */
#include "parameter_table.h"

#include "platform/text_format.h"

#include <algorithm>
#include <cmath>

namespace sim::stator {

namespace {

constexpr double kMaxId29 = 536870911;  // largest 29-bit CAN identifier
constexpr double kMaxSerial = 999999999;
constexpr double kMaxLimit = 1e6;
// Transmit identifiers from 0x1A0 up, one per message, as shipped; the
// temperature messages from 0x1B0 up in the same order.
constexpr double kFirstTransmitId = 0x1A0;
constexpr double kMessage3TemperatureId = 0x1B2;
constexpr double kMessage4TemperatureId = 0x1B3;

// Message periods in ms the stator's CAN scheduler knows (0 = off).
const std::vector<double> kPeriods = {0, 1, 2, 3, 4, 10, 20, 50, 100, 500, 1000};
const std::vector<double> kOnOff = {0, 1};
const std::vector<double> kAssignments = {0, 1, 3, 11, 12, 13};
const std::vector<double> kVoltageRanges = {0, 1, 2, 3};
const std::vector<double> kAveraging = {0, 120, 60, 30, 10, 5, 2};

std::vector<ParameterRow> buildTable() {
    std::vector<ParameterRow> t = {
        {98, "Stator firmware version", 250, 0, 0, 99999, {}, false},
        {99, "Stator hardware configuration", 1000001, 0, 0, 9999999, {}, false},
        {101, "Range 1 sensitivity clockwise", 99.8734, 4, 0.0001, 100000, {}, true},
        {102, "Range 1 sensitivity anticlockwise", 99.9121, 4, 0.0001, 100000, {}, true},
        {103, "Range 1 rated torque", 200, 1, 0.1, 1000000, {}, true},
        {104, "Range 2 sensitivity clockwise", 19.9823, 4, 0.0001, 100000, {}, true},
        {105, "Range 2 sensitivity anticlockwise", 19.9902, 4, 0.0001, 100000, {}, true},
        {106, "Range 2 rated torque", 1000, 1, 0.1, 1000000, {}, true},
        {107, "Pulses per revolution speed B", 60, 0, 1, 10000, {}, true},
        {108, "Pulses per revolution speed A", 360, 0, 1, 10000, {}, true},
        {109, "Maximum speed", 15000, 0, 1, 100000, {}, true},
        {110, "Rotor serial number", 10001, 0, 0, kMaxSerial, {}, false},
        {111, "Stator serial number", 20001, 0, 0, kMaxSerial, {}, true},
        {120, "CAN transmission on/off", 1, 0, 0, 1, kOnOff, true},
        {121, "CAN bus speed", 500, 0, 125, 1000, {1000, 500, 250, 125}, true},
        {122, "CAN receive identifier", 0x100, 0, 0, kMaxId29, {}, true},
        {123, "CAN identifier length", 11, 0, 11, 29, {11, 29}, true},
        {124, "CAN data format", 0, 0, 0, 1, kOnOff, true},
        {125, "CAN byte order", 0, 0, 0, 1, kOnOff, true},
        {180, "IIR filter output 1", 3, 0, 0, 6, {}, true},
        {181, "IIR filter output 2", 0, 0, 0, 7, {}, true},
        {182, "Averaging speed A", 10, 0, 0, 120, kAveraging, true},
        {183, "Averaging speed B", 0, 0, 0, 120, kAveraging, true},
        {190, "Range 1 torque maximum", 220, 0, -kMaxLimit, kMaxLimit, {}, true},
        {191, "Range 1 torque minimum", -220, 0, -kMaxLimit, kMaxLimit, {}, true},
        {192, "Range 2 torque maximum", 1100, 0, -kMaxLimit, kMaxLimit, {}, true},
        {193, "Range 2 torque minimum", -1100, 0, -kMaxLimit, kMaxLimit, {}, true},
        {194, "Speed maximum", 15000, 0, 0, kMaxLimit, {}, true},
        {195, "Speed minimum", 0, 0, 0, kMaxLimit, {}, true},
        {196, "Assignment analog output 1", 1, 0, 0, 13, kAssignments, true},
        {197, "Assignment analog output 2", 11, 0, 0, 13, kAssignments, true},
        {198, "Assignment analog output 3", 0, 0, 0, 4, {0, 1, 3, 4}, true},
        {200, "Voltage range output 1", 0, 0, 0, 3, kVoltageRanges, true},
        {201, "Voltage range output 2", 0, 0, 0, 3, kVoltageRanges, true},
        {202, "Current output range", 0, 0, 0, 1, kOnOff, true},
        {203, "Current output on/off", 0, 0, 0, 1, kOnOff, true},
        {204, "Speed sensor in use", 1, 0, 0, 2, {0, 1, 2}, true},
        {205, "Special RZ function output 1", 0, 0, 0, 1, kOnOff, true},
        {351,
         "CAN message 4 identifier (temperatures)",
         kMessage4TemperatureId,
         0,
         0,
         kMaxId29,
         {},
         true},
        {352, "CAN message 4 period (temperatures)", 0, 0, 0, 1000, kPeriods, true},
        {355,
         "CAN message 3 identifier (stator temperatures)",
         kMessage3TemperatureId,
         0,
         0,
         kMaxId29,
         {},
         true},
        {356, "CAN message 3 period (stator temperatures)", 0, 0, 0, 1000, kPeriods, true},
    };
    // The eleven transmit messages: identifier at 126 + 4k, period at 129 + 4k
    // (message 11 keeps its period at 173). Messages 1, 2 and 11 run at start.
    for (int k = 1; k <= 11; ++k) {
        // Message k gets identifier 0x1A0 + k − 1 at code 126 + 4k: message 1 is code 130 with
        // 0x1A0, and message 11 is code 170 with 0x1AA.
        const double id = kFirstTransmitId + k - 1;
        t.push_back({126 + 4 * k, "CAN transmit identifier", id, 0, 0, kMaxId29, {}, true});
        const double period = k == 1 ? 10 : k == 2 ? 100 : k == 11 ? 1000 : 0;
        // Period codes run 133, 137, … 173, so codes 130–173 stay clear of the fixed rows 120–125
        // and 180 upward.
        const int periodCode = k == 11 ? 173 : 129 + 4 * k;
        t.push_back({periodCode, "CAN transmit period", period, 0, 0, 1000, kPeriods, true});
    }
    return t;
}

// An empty list allows every value.
bool listed(const std::vector<double>& allowed, double value) {
    return allowed.empty() || std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

}  // namespace

const std::vector<ParameterRow>& parameterTable() {
    // Built on the first call and kept for the program's life, so pointers into it stay valid.
    static const std::vector<ParameterRow> table = buildTable();
    return table;
}

const ParameterRow* findParameter(int code) {
    // The index holds pointers into that static table; a repeated code would keep its last row.
    static const std::map<int, const ParameterRow*> index = [] {
        std::map<int, const ParameterRow*> m;
        for (const ParameterRow& r : parameterTable()) m[r.code] = &r;
        return m;
    }();
    const auto it = index.find(code);
    return it == index.end() ? nullptr : it->second;
}

ParameterStore::ParameterStore(const HardwareProfile& profile) : profile_(profile) {
    // Defaults come first, then code 99 from the profile's text, then the factory settings, so
    // later steps overwrite earlier ones. A code that does not parse leaves 0.
    for (const ParameterRow& r : parameterTable()) values_[r.code] = r.defaultValue;
    values_[99] = platform::parseDouble(profile_.code).value_or(0);
    for (const FactorySetting& f : factorySettings(profile_)) values_[f.code] = f.value;
    // buildLimits returns a temporary, so its lists can be moved rather than copied.
    for (BuildLimit& l : buildLimits(profile_)) buildLimits_[l.code] = std::move(l.allowed);
}

double ParameterStore::value(int code) const {
    const auto it = values_.find(code);
    return it == values_.end() ? 0.0 : it->second;
}

int ParameterStore::intValue(int code) const {
    // Rounds half away from zero, so 2.5 gives 3.
    return static_cast<int>(std::lround(value(code)));
}

bool ParameterStore::write(int code, double value) {
    const ParameterRow* row = findParameter(code);
    // Unknown codes, read-only rows and NaN or infinite values are rejected.
    if (!row || !row->writable || !std::isfinite(value)) return false;
    // Integer rows round before the range check, so 0.6 on a 0–1 row becomes 1 and passes.
    if (row->decimals == 0) value = std::round(value);
    if (value < row->min || value > row->max) return false;
    if (!listed(row->allowed, value)) return false;
    // The build limit is checked last. The standard build rejects 204 = 0 even though the row
    // allows it.
    if (const auto it = buildLimits_.find(code); it != buildLimits_.end())
        if (!listed(it->second, value)) return false;
    values_[code] = value;
    return true;
}

void ParameterStore::set(int code, double value) {
    // Skips writability, range and build limits, but leaves code 99 alone and ignores codes
    // outside the table. Rotor serial 110, which write rejects, can be set this way.
    if (code != 99 && findParameter(code)) values_[code] = value;
}

}  // namespace sim::stator
