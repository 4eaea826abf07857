/*
 * Sets up the parameter form's controls in their starting state. The constructor fills each choice
 * control's entry list from the parameter table functions and fills the CAN contents fields with
 * the texts the stator ships. It also sets up the alarm pages and gives the analog output title
 * its default colour. kCanRowNames gives the widget names for each CAN message row, and setWidths
 * is where width changes reach the window.
 */
#include "parameter_form.h"

#include "parameter_table.h"

namespace torvex {

// Message 11's rate box is named ComboBox17 because ComboBox11 is output 1's signal box.
const std::array<CanRowNames, ParameterForm::kCanMessages> kCanRowNames = {{
    {"Edit1", "Edit12", "Edit23", "ComboBox1"},
    {"Edit2", "Edit13", "Edit24", "ComboBox2"},
    {"Edit3", "Edit14", "Edit25", "ComboBox3"},
    {"Edit4", "Edit15", "Edit26", "ComboBox4"},
    {"Edit5", "Edit16", "Edit27", "ComboBox5"},
    {"Edit6", "Edit17", "Edit28", "ComboBox6"},
    {"Edit7", "Edit18", "Edit29", "ComboBox7"},
    {"Edit8", "Edit19", "Edit30", "ComboBox8"},
    {"Edit9", "Edit20", "Edit31", "ComboBox9"},
    {"Edit10", "Edit21", "Edit32", "ComboBox10"},
    {"Edit11", "Edit22", "Edit33", "ComboBox17"},
}};

namespace {
// What each message carries, bytes 7 ... 4 and 3 ... 0, as the stator ships.
constexpr const char* kCanContents[ParameterForm::kCanMessages][2] = {
    {"Torque 1 Filter A", "Speed B"},
    {"Torque 1 Filter B", "Speed B"},
    {"Torque 2 Filter A", "Speed B"},
    {"Torque 2 Filter B", "Speed B"},
    {"Torque 1 Filter A", "Torque 2 Filter A"},
    {"Torque 1 Filter B", "Torque 2 Filter B"},
    {"Torque 1 Filter A", "Speed A"},
    {"Torque 1 Filter B", "Speed A"},
    {"0x0000", "Alarm"},
    {"Torque Min/Max", "Speed Min/Max"},
    {"Temperature", "Status"},
};
// Entry 0 captions the range 1 tab. Entry 1 is both the second page's entry and the text given to
// TS_AlarmChannel2.
constexpr const char* kAlarmPages[] = {"Range 1", "Alarm2"};
}  // namespace

// A row is enabled or disabled as one unit: the identifier, both contents fields and the rate box.
void CanMessageRow::setEnabled(bool on) {
    id.setEnabled(on);
    high.setEnabled(on);
    low.setEnabled(on);
    rate.setEnabled(on);
}

ParameterForm::ParameterForm() {
    // setEntries leaves each box without a selection; a later load or read selects. No window has
    // set onChanged yet, so nothing is notified here.
    CANONOFF.setEntries(onOffMap().texts());
    CANSpeed.setEntries(canSpeedMap().texts());
    Identifier.setEntries(idLengthMap().texts());
    CAN_Format.setEntries(canFormatMap().texts());
    CAN_Format2.setEntries(byteOrderMap().texts());
    Current.setEntries(onOffMap().texts());
    Current_range.setEntries(currentRangeMap().texts());
    // This runs before the rate boxes are filled; the two steps are independent.
    restoreCanContents();
    for (CanMessageRow& row : CanMessages) row.rate.setEntries(sampleRateTable().texts());
    ComboFilterA.setEntries(iirFilterEntries());
    auto filterB = iirFilterEntries();
    // The copy gets one extra empty entry, so ComboFilterB has one entry more than ComboFilterA.
    filterB.emplace_back();  // output 2's list has an eighth, empty entry
    ComboFilterB.setEntries(filterB);
    ComboFilterC.setEntries(averagingMap().texts());
    ComboFilterD.setEntries(averagingMap().texts());
    ComboBox11.setEntries(outputAssignmentTable().texts());
    ComboBox13.setEntries(outputAssignmentTable().texts());
    ComboBox15.setEntries(output3Map().texts());
    auto range1 = voltageRangeMap().texts();
    // Only output 1's range list ends with kNotAvailable; output 2's list is the plain voltage
    // ranges.
    range1.emplace_back(kNotAvailable);
    ComboBox12.setEntries(range1);
    ComboBox14.setEntries(voltageRangeMap().texts());
    PC_AlarmControl.setEntries({kAlarmPages[0], kAlarmPages[1]});
    // The range 1 page is selected at start.
    PC_AlarmControl.select(0);
    TS_AlarmChannel2.setText(kAlarmPages[1]);
    lbl_analogOutTitle.setTitle(kAnalogOutputTitle, TitleControl::kDefaultColour);
    // The speed sensor window lists the single sensors only.
    speedSensorChoice.setEntries({speedSensorMap().rows[0].first, speedSensorMap().rows[1].first});
}

// Row k of kCanContents holds bytes 7..4, then bytes 3..0. It has one row per message, so k stays
// in range for both arrays.
void ParameterForm::restoreCanContents() {
    for (size_t k = 0; k < CanMessages.size(); ++k) {
        CanMessages[k].high.setText(kCanContents[k][0]);
        CanMessages[k].low.setText(kCanContents[k][1]);
    }
}

// The widths are stored and onWidthChanged is called only when either width differs.
// onWidthChanged may be empty.
void ParameterForm::setWidths(int window, int panel) {
    if (windowWidth == window && canPanelWidth == panel) return;
    windowWidth = window;
    canPanelWidth = panel;
    if (onWidthChanged) onWidthChanged();
}

}  // namespace torvex
