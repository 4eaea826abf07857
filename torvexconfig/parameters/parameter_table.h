#pragma once

#include "parameter_form.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace torvex {

// Entry texts with the values the stator uses for them. The first entry
// with a value gives that value's text.
struct ValueMap {
    std::vector<std::pair<std::string, double>> rows;

    std::vector<std::string> texts() const;
    std::optional<std::string> textOf(double value) const;
    std::optional<double> valueOf(const std::string& text) const;
};

// --- the fixed entry lists and their values ---
const ValueMap& onOffMap();               // "On" 1, "Off" 0 (CANONOFF, Current)
const ValueMap& canSpeedMap();            // "1 M" 1000 ... "125 K" 125
const ValueMap& idLengthMap();            // "11 Bit" 11, "29 Bit" 29
const ValueMap& canFormatMap();           // "Long " 0, "Float" 1
const ValueMap& byteOrderMap();           // "Intel" 0, "Motorola" 1
const ValueMap& currentRangeMap();        // "0 - 20 mA" 1, "4 - 20 mA" 0
const ValueMap& sampleRateTable();        // "1000" 1 ... "OFF" 0: values per second, period in ms
const ValueMap& averagingMap();           // "Off" 0, "120" 120 ... "2" 2
const ValueMap& outputAssignmentTable();  // "Speed B" 0 ... "Torque 2 Filter B" 13
const ValueMap& output3Map();             // "N.C." 0 and 1, "Temperature Stator" 3, "Status" 4
const ValueMap& voltageRangeMap();        // "-10V to 10V" 0 ... " 0V   to   5V" 3
const ValueMap& speedSensorMap();         // "Speed B mag/opt" 0 ... both 2

// Entry lists that are not value maps.
std::vector<std::string> iirFilterEntries();   // "Off", "250 Hz" ... "1 Hz"
constexpr const char* kNotAvailable = " n/a";  // output 1 range's fifth entry
constexpr int kNotAvailableIndex = 4;
constexpr const char* kNotConnected = "N.C.";

// How read-all shows a reply, and who writes the code back.
enum class Shown {
    Number,        // fixed point with the row's decimals, blanks stripped
    RatedTorque,   // one decimal, stripped, ".0" removed
    Version,       // above 99 divided by 100, two decimals
    ByText,        // the map's text of the value selects the entry with that text
    ByIndex,       // the value, truncated, is the entry index
    SpecialTitle,  // code 205: the analog output title, gated by the version
};

enum class Writer {
    None,             // never written by the configuration program
    SendAll,          // SchreibeNeu of the edit, only by Send All
    RadioGroup,       // the group's click handler
    RateBox,          // ComboBox1Change
    FilterIndex,      // ComboFilterAChange
    Averaging,        // ComboFilterDChange
    Assignment,       // ComboBox11Change
    Output3,          // ComboBox15Change
    VoltageRange,     // ComboBox12Change
    Current,          // CurrentClick
    SpeedSensor,      // the speed sensor window
    SpecialFunction,  // SpecialRZFunction1Click
};

// One code of the parameter set.
struct ParameterRow {
    int code;
    const char* meaning;
    const char* control;  // the control's name in the window design
    Shown shown;
    int decimals;            // Shown::Number
    const ValueMap* values;  // Shown::ByText, and the writers that send map values
    int step;                // position in read-all; 0: read by the field filling only
    Writer writer;
    // The control: a member of the form, or a field of CAN message row
    // canMessage (0..10). Code 205's title has neither.
    TextControl ParameterForm::*edit = nullptr;
    ChoiceControl ParameterForm::*choice = nullptr;
    int canMessage = -1;
};

// The row's control in a form; null when the row has none of that kind.
TextControl* editOf(ParameterForm& form, const ParameterRow& row);
ChoiceControl* choiceOf(ParameterForm& form, const ParameterRow& row);

// Every code, by code.
const std::vector<ParameterRow>& parameterRows();
const ParameterRow* findParameterRow(int code);
// The rows read-all reads, in step order (099 and 098 included).
std::vector<const ParameterRow*> readAllOrder();

// --- the stator's hardware code ---
// Character at position 1..7; '\0' for a position the code does not have.
char hardwarePosition(const std::string& hardwareCode, int position);
// The code a control with this Tag writes: CAN messages 3 and 4 move to the
// temperature codes on stators that use them for temperatures.
int substitutedCode(int tag, const std::string& hardwareCode);

// --- value texts ---
// Fixed point, right-aligned in at least eight characters.
std::string paddedNumber(double value, int decimals);
// The same without the blanks.
std::string numberText(double value, int decimals);
// One decimal, stripped, every ".0" removed: 2000.0 is "2000", 12.5 stays.
std::string ratedTorqueText(double value);
// Every ".0" taken out of a rated torque text, as often as one is left.
std::string withoutPointZeros(std::string text);
// Decimals of the torque 1 display for a rated torque text.
int torqueDisplayDecimals(const std::string& ratedTorque);
// A version reply: above 99 it counts hundredths (134 is 1.34).
double softwareVersion(double reply);
// A value text the stator can take: optional sign, digits, at most one
// point. Anything else could carry ESC, CR or "$" into other requests.
bool isDecimalValueText(const std::string& text);

}  // namespace torvex
