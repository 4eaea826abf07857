/*
 * Holds the table of the stator's parameters and the text conversions around it. parameterRows
 * builds, on its first call, one code-sorted list of rows. Each row ties a parameter code to a
 * form control (by pointer to member or by CAN message index), to its value map and writer, and to
 * its place in read-all. findParameterRow, readAllOrder, editOf and choiceOf all look into that
 * one static list, and it is never changed, so the row pointers they hand out stay valid. The
 * remaining helpers translate hardware codes and format or check numbers.
 */
#include "parameter_table.h"

#include "platform/text_format.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace torvex {

// Distinct texts in row order; a text listed twice appears once, so output3Map yields
// kNotConnected a single time although two values map to it.
std::vector<std::string> ValueMap::texts() const {
    std::vector<std::string> out;
    for (const auto& [text, value] : rows)
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    return out;
}

// Exact comparison of doubles, returning the first row that matches; a value no row has gives
// nullopt.
std::optional<std::string> ValueMap::textOf(double value) const {
    for (const auto& [text, v] : rows)
        if (v == value) return text;
    return std::nullopt;
}

// Texts must match exactly, spaces included: canFormatMap's "Long " with its trailing space and
// the padded voltage ranges are found only as written. For a text listed twice, the first row's
// value wins, so kNotConnected gives 0.
std::optional<double> ValueMap::valueOf(const std::string& text) const {
    for (const auto& [t, value] : rows)
        if (t == text) return value;
    return std::nullopt;
}

// Each map is a function-local static, built on first call and shared by every caller.
const ValueMap& onOffMap() {
    static const ValueMap m{{{"On", 1}, {"Off", 0}}};
    return m;
}
const ValueMap& canSpeedMap() {
    static const ValueMap m{{{"1 M", 1000}, {"500 K", 500}, {"250 K", 250}, {"125 K", 125}}};
    return m;
}
const ValueMap& idLengthMap() {
    static const ValueMap m{{{"11 Bit", 11}, {"29 Bit", 29}}};
    return m;
}
const ValueMap& canFormatMap() {
    static const ValueMap m{{{"Long ", 0}, {"Float", 1}}};
    return m;
}
const ValueMap& byteOrderMap() {
    static const ValueMap m{{{"Intel", 0}, {"Motorola", 1}}};
    return m;
}
const ValueMap& currentRangeMap() {
    static const ValueMap m{{{"0 - 20 mA", 1}, {"4 - 20 mA", 0}}};
    return m;
}
// Values are not in the order of the texts, and "OFF" maps to 0.
const ValueMap& sampleRateTable() {
    static const ValueMap m{{{"1000", 1},
                             {"500", 2},
                             {"333", 3},
                             {"250", 4},
                             {"100", 10},
                             {"50", 20},
                             {"20", 50},
                             {"10", 100},
                             {"2", 500},
                             {"1", 1000},
                             {"OFF", 0}}};
    return m;
}
const ValueMap& averagingMap() {
    static const ValueMap m{
        {{"Off", 0}, {"120", 120}, {"60", 60}, {"30", 30}, {"10", 10}, {"5", 5}, {"2", 2}}};
    return m;
}
// The values skip numbers (0, 1, 3, 11, 12, 13), so a value missing from this list has no text.
const ValueMap& outputAssignmentTable() {
    static const ValueMap m{{{"Speed B", 0},
                             {"Torque 1 Filter A", 1},
                             {"Torque 2 Filter A", 3},
                             {"Speed A", 11},
                             {"Torque 1 Filter B", 12},
                             {"Torque 2 Filter B", 13}}};
    return m;
}
const ValueMap& output3Map() {
    static const ValueMap m{
        {{kNotConnected, 0}, {kNotConnected, 1}, {"Temperature Stator", 3}, {"Status", 4}}};
    return m;
}
const ValueMap& voltageRangeMap() {
    static const ValueMap m{
        {{"-10V to 10V", 0}, {"-5V   to   5V", 1}, {" 0V   to 10V", 2}, {" 0V   to   5V", 3}}};
    return m;
}
const ValueMap& speedSensorMap() {
    static const ValueMap m{{{"Speed B mag/opt", 0},
                             {"Speed A inductive", 1},
                             {"Speed A inductive & Speed B mag/opt", 2}}};
    return m;
}

std::vector<std::string> iirFilterEntries() {
    return {"Off", "250 Hz", "150 Hz", "100 Hz", "50 Hz", "10 Hz", "1 Hz"};
}

namespace {

using F = ParameterForm;

// Fills the row positionally: code, meaning, control name, how it is shown, decimals, value map,
// read-all step, writer, edit member, choice member, and CAN message index (-1 for none).
ParameterRow edit(int code, const char* meaning, const char* control, TextControl F::*member,
                  int decimals, int step, Writer writer) {
    return {code, meaning, control, Shown::Number, decimals, nullptr,
            step, writer,  member,  nullptr,       -1};
}

// Same as edit, with one decimal and shown as a rated torque.
ParameterRow ratedTorque(int code, const char* meaning, const char* control, TextControl F::*member,
                         int step, Writer writer) {
    ParameterRow row = edit(code, meaning, control, member, 1, step, writer);
    row.shown = Shown::RatedTorque;
    return row;
}

// Choices carry no decimals; values may be null for rows shown by index.
ParameterRow choice(int code, const char* meaning, const char* control, ChoiceControl F::*member,
                    Shown shown, const ValueMap* values, int step, Writer writer) {
    return {code, meaning, control, shown, 0, values, step, writer, nullptr, member, -1};
}

// CAN transmit message k (1..11): identifier and period codes, and where
// read-all reads them (message 11's period comes before message 10's).
void addCanMessage(std::vector<ParameterRow>& rows, int k) {
    // k must lie in 1..kCanMessages and within kCanRowNames. For k = 1 this gives codes 130 and
    // 133 and steps 22 and 33. For k = 11 it gives codes 170 and 173 and steps 32 and 42, while k
    // = 10 takes step 43.
    const int message = k - 1;
    const auto& names = kCanRowNames[static_cast<size_t>(message)];
    const int idCode = 126 + 4 * k;
    const int periodCode = k == 11 ? 173 : 129 + 4 * k;
    const int periodStep = k == 10 ? 43 : k == 11 ? 42 : 32 + k;
    // The identifier row has no value map; editOf relies on that to resolve it to
    // CanMessages[message].id.
    rows.push_back({idCode, "CAN transmit identifier", names.id, Shown::Number, 0, nullptr, 21 + k,
                    Writer::SendAll, nullptr, nullptr, message});
    // The period row's value map is what makes choiceOf resolve it to CanMessages[message].rate.
    rows.push_back({periodCode, "CAN transmit period", names.rate, Shown::ByText, 0,
                    &sampleRateTable(), periodStep, Writer::RateBox, nullptr, nullptr, message});
}

// The rows 351 to 356 have step 0, so read-all skips them. They reach messages 3 and 4 only
// through substitutedCode.
std::vector<ParameterRow> buildRows() {
    std::vector<ParameterRow> r = {
        edit(98, "Stator firmware version", "Software", &F::Software, 2, 45, Writer::None),
        edit(99, "Stator hardware configuration", "Hardware", &F::Hardware, 0, 44, Writer::None),
        edit(101, "Range 1 sensitivity clockwise", "Sensitivity1P", &F::Sensitivity1P, 4, 1,
             Writer::SendAll),
        edit(102, "Range 1 sensitivity anticlockwise", "Sensitivity1N", &F::Sensitivity1N, 4, 2,
             Writer::SendAll),
        ratedTorque(103, "Range 1 rated torque", "RatedTorque1", &F::RatedTorque1, 3,
                    Writer::SendAll),
        edit(104, "Range 2 sensitivity clockwise", "Sensitivity2P", &F::Sensitivity2P, 4, 4,
             Writer::None),
        edit(105, "Range 2 sensitivity anticlockwise", "Sensitivity2N", &F::Sensitivity2N, 4, 5,
             Writer::None),
        ratedTorque(106, "Range 2 rated torque", "RatedTorque2", &F::RatedTorque2, 6, Writer::None),
        edit(107, "Pulses per revolution, speed sensor B", "ImpRev", &F::ImpRev, 0, 7,
             Writer::SendAll),
        edit(108, "Pulses per revolution, speed sensor A", "ImpRev2", &F::ImpRev2, 0, 8,
             Writer::None),
        edit(109, "Maximum speed", "MaxSpeed", &F::MaxSpeed, 0, 9, Writer::SendAll),
        edit(110, "Rotor serial number", "SerialNo", &F::SerialNo, 0, 10, Writer::None),
        edit(111, "Stator serial number", "SerialNoS", &F::SerialNoS, 0, 11, Writer::None),
        choice(120, "CAN transmission on/off", "CANONOFF", &F::CANONOFF, Shown::ByText, &onOffMap(),
               16, Writer::RadioGroup),
        choice(121, "CAN bus speed", "CANSpeed", &F::CANSpeed, Shown::ByText, &canSpeedMap(), 17,
               Writer::RadioGroup),
        edit(122, "CAN receive identifier", "ReceiveIdentifier", &F::ReceiveIdentifier, 0, 18,
             Writer::SendAll),
        choice(123, "CAN identifier length", "Identifier", &F::Identifier, Shown::ByText,
               &idLengthMap(), 19, Writer::RadioGroup),
        choice(124, "CAN data format", "CAN_Format", &F::CAN_Format, Shown::ByText, &canFormatMap(),
               20, Writer::RadioGroup),
        choice(125, "CAN byte order", "CAN_Format2", &F::CAN_Format2, Shown::ByText,
               &byteOrderMap(), 21, Writer::RadioGroup),
        choice(180, "IIR filter of output 1", "ComboFilterA", &F::ComboFilterA, Shown::ByIndex,
               nullptr, 46, Writer::FilterIndex),
        choice(181, "IIR filter of output 2", "ComboFilterB", &F::ComboFilterB, Shown::ByIndex,
               nullptr, 47, Writer::FilterIndex),
        choice(182, "Averaging of speed A", "ComboFilterC", &F::ComboFilterC, Shown::ByText,
               &averagingMap(), 48, Writer::Averaging),
        choice(183, "Averaging of speed B", "ComboFilterD", &F::ComboFilterD, Shown::ByText,
               &averagingMap(), 49, Writer::Averaging),
        edit(190, "Range 1 torque maximum", "E_AlarmMax1", &F::E_AlarmMax1, 0, 13, Writer::SendAll),
        edit(191, "Range 1 torque minimum", "E_AlarmMin1", &F::E_AlarmMin1, 0, 12, Writer::SendAll),
        edit(192, "Range 2 torque maximum", "E_AlarmMax2", &F::E_AlarmMax2, 0, 15, Writer::SendAll),
        edit(193, "Range 2 torque minimum", "E_AlarmMin2", &F::E_AlarmMin2, 0, 14, Writer::SendAll),
        edit(194, "Speed maximum", "Edit38", &F::Edit38, 0, 51, Writer::SendAll),
        edit(195, "Speed minimum", "Edit37", &F::Edit37, 0, 50, Writer::SendAll),
        choice(196, "Assignment of analog output 1", "ComboBox11", &F::ComboBox11, Shown::ByText,
               &outputAssignmentTable(), 52, Writer::Assignment),
        choice(197, "Assignment of analog output 2", "ComboBox13", &F::ComboBox13, Shown::ByText,
               &outputAssignmentTable(), 53, Writer::Assignment),
        choice(198, "Assignment of analog output 3", "ComboBox15", &F::ComboBox15, Shown::ByText,
               &output3Map(), 54, Writer::Output3),
        choice(200, "Voltage range of output 1", "ComboBox12", &F::ComboBox12, Shown::ByText,
               &voltageRangeMap(), 55, Writer::VoltageRange),
        choice(201, "Voltage range of output 2", "ComboBox14", &F::ComboBox14, Shown::ByText,
               &voltageRangeMap(), 56, Writer::VoltageRange),
        choice(202, "Current output range", "Current_range", &F::Current_range, Shown::ByText,
               &currentRangeMap(), 58, Writer::RadioGroup),
        choice(203, "Current output on/off", "Current", &F::Current, Shown::ByText, &onOffMap(), 57,
               Writer::Current),
        choice(204, "Speed sensor in use", "ComboBox1", &F::speedSensorChoice, Shown::ByText,
               &speedSensorMap(), 59, Writer::SpeedSensor),
        {205, "Special RZ function of analog output 1", "lbl_analogOutTitle", Shown::SpecialTitle,
         0, nullptr, 60, Writer::SpecialFunction, nullptr, nullptr, -1},
        {351, "CAN message 4 identifier, temperatures", "Edit4", Shown::Number, 0, nullptr, 0,
         Writer::SendAll, nullptr, nullptr, 3},
        {352, "CAN message 4 period, temperatures", "ComboBox4", Shown::ByText, 0,
         &sampleRateTable(), 0, Writer::RateBox, nullptr, nullptr, 3},
        {355, "CAN message 3 identifier, stator temperatures", "Edit3", Shown::Number, 0, nullptr,
         0, Writer::SendAll, nullptr, nullptr, 2},
        {356, "CAN message 3 period, stator temperatures", "ComboBox3", Shown::ByText, 0,
         &sampleRateTable(), 0, Writer::RateBox, nullptr, nullptr, 2},
    };
    // CAN rows are appended after the list, and the sort puts them between codes 125 and 180.
    for (int k = 1; k <= ParameterForm::kCanMessages; ++k) addCanMessage(r, k);
    // The codes are distinct, so an unstable sort still gives one fixed order.
    std::sort(r.begin(), r.end(),
              [](const ParameterRow& a, const ParameterRow& b) { return a.code < b.code; });
    return r;
}

}  // namespace

// Built once; thread-safe initialisation comes from the language's rules for function-local
// statics.
const std::vector<ParameterRow>& parameterRows() {
    static const std::vector<ParameterRow> rows = buildRows();
    return rows;
}

// Linear search over about 60 rows; null for an unknown code.
const ParameterRow* findParameterRow(int code) {
    for (const ParameterRow& row : parameterRows())
        if (row.code == code) return &row;
    return nullptr;
}

// Rows with step 0 are left out. The rest run by step, so the CAN periods come in as 33..41, then
// message 11 (42) before message 10 (43). Hardware (44) comes before Software (45).
std::vector<const ParameterRow*> readAllOrder() {
    std::vector<const ParameterRow*> order;
    for (const ParameterRow& row : parameterRows())
        if (row.step > 0) order.push_back(&row);
    std::sort(order.begin(), order.end(),
              [](const ParameterRow* a, const ParameterRow* b) { return a->step < b->step; });
    return order;
}

// A named edit member wins. Otherwise only a CAN row without a value map, that is an identifier
// row, gives an edit. Choice rows and the special title row give null.
TextControl* editOf(ParameterForm& form, const ParameterRow& row) {
    if (row.edit) return &(form.*row.edit);
    if (row.canMessage >= 0 && !row.values)
        return &form.CanMessages[static_cast<size_t>(row.canMessage)].id;
    return nullptr;
}

// Checked before the CAN case, so named choices with a null value map (the IIR filters) still
// resolve.
ChoiceControl* choiceOf(ParameterForm& form, const ParameterRow& row) {
    if (row.choice) return &(form.*row.choice);
    if (row.canMessage >= 0 && row.values)
        return &form.CanMessages[static_cast<size_t>(row.canMessage)].rate;
    return nullptr;
}

// Positions are 1-based: for "123456", position 4 is '4'. Position 0 or past the end gives '\0'.
char hardwarePosition(const std::string& hardwareCode, int position) {
    if (position < 1 || static_cast<size_t>(position) > hardwareCode.size()) return '\0';
    return hardwareCode[static_cast<size_t>(position) - 1];
}

// Message 3's codes move when position 4 or 6 is '2', and message 4's codes move only when
// position 6 is '2'. For "0002", 138 becomes 355 but 142 stays. For "000002", all four move. Any
// other tag comes back unchanged.
int substitutedCode(int tag, const std::string& hardwareCode) {
    const bool statorTemperatures =
        hardwarePosition(hardwareCode, 4) == '2' || hardwarePosition(hardwareCode, 6) == '2';
    const bool temperatureVariant = hardwarePosition(hardwareCode, 6) == '2';
    static const std::map<int, std::pair<int, bool>> kMoves = {
        {138, {355, false}}, {141, {356, false}}, {142, {351, true}}, {145, {352, true}}};
    const auto it = kMoves.find(tag);
    if (it == kMoves.end()) return tag;
    // The bool in kMoves picks which of the two conditions applies.
    const bool moves = it->second.second ? temperatureVariant : statorTemperatures;
    return moves ? it->second.first : tag;
}

std::string paddedNumber(double value, int decimals) {
    constexpr int kMinWidth = 8;  // the field width the stator's panel software used
    return platform::formatFixed(value, decimals, kMinWidth);
}

// The padded text with its surrounding spaces trimmed.
std::string numberText(double value, int decimals) {
    return platform::trim(paddedNumber(value, decimals));
}

// One decimal, then ".0" removed: 50 gives "50.0", then "50". 12.5 stays "12.5".
std::string ratedTorqueText(double value) {
    return withoutPointZeros(numberText(value, 1));
}

// Each ".0" pair is erased wherever it appears, and the search starts again from the beginning
// after every erase.
std::string withoutPointZeros(std::string text) {
    for (size_t at = text.find(".0"); at != std::string::npos; at = text.find(".0"))
        text.erase(at, 2);
    return text;
}

// Reads only the leading digits and stops at the first other character, so "50.5" counts as 50 and
// "-5" or "" count as 0. The cap at 1,000,000 keeps the sum from overflowing on long input.
int torqueDisplayDecimals(const std::string& ratedTorque) {
    long long whole = 0;
    for (const char c : ratedTorque) {
        if (c < '0' || c > '9') break;
        whole = std::min(whole * 10 + (c - '0'), 1000000LL);
    }
    // The bigger the whole part, the fewer the decimals: 0 to 9 gives 4, 50 gives 3, 500 gives 2,
    // 1000 and above gives 1.
    if (whole < 10) return 4;
    if (whole < 100) return 3;
    if (whole < 1000) return 2;
    return 1;
}

double softwareVersion(double reply) {
    constexpr double kHundredthsAbove = 99;  // 134 means 1.34
    // 99 itself stays 99, and 100 becomes 1.0.
    return reply > kHundredthsAbove ? reply / 100.0 : reply;
}

bool isDecimalValueText(const std::string& text) {
    // Skips one leading sign, if there is one.
    size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // At least one digit is required: "-.5" and "5." pass, while "", "+" and "." fail.
    return digits;
}

}  // namespace torvex
