/*
 * Reshapes the parameter form to the stator's hardware code, one character position at a time.
 * Position 6 decides the temperature panel, 4 single or dual range, 3 whether Current takes input,
 * 5 output 3, 1 the number of analog outputs, and 7 the speed sensors. Felderausfuellen first
 * restores the base layout so every call starts from the same state, then branches on those
 * characters. The temperature rows' CAN id and rate are read from the stator, and a failed read
 * sets the connection's ResponseError, which stops further reads here. The writer's CurrentClick
 * runs after the output lists change.
 */
#include "field_filling.h"

#include "parameter_table.h"
#include "platform/text_format.h"

#include <cmath>

namespace torvex {

namespace {

// CAN message rows by message number (1..11).
constexpr int kStatorTemperatureMessage = 3;
// Message numbers are 1-based; row() subtracts one to index CanMessages.
constexpr int kRotorTemperatureMessage = 4;

constexpr const char* kTorque1A = "Torque 1 Filter A";
constexpr const char* kTorque1B = "Torque 1 Filter B";
constexpr const char* kTorque2A = "Torque 2 Filter A";
constexpr const char* kTorque2B = "Torque 2 Filter B";
constexpr const char* kSpeedA = "Speed A";
constexpr const char* kSpeedB = "Speed B";
constexpr const char* kStatorTemperature = "Temperature Stator";
constexpr const char* kStatus = "Status";

constexpr FieldFilling::TemperatureTexts kStatorTexts{"Temp. in Stator 1", "Temp. in Stator 2"};
constexpr FieldFilling::TemperatureTexts kRotorTexts{"Temp. in Rotor 1", "Temp. in Rotor 2"};

}  // namespace

FieldFilling::FieldFilling(StatorConnection& connection, ParameterForm& form,
                           ParameterWriter& writer)
    : connection_(connection), form_(form), writer_(writer), link_(connection) {}

// Example: row(3) is CanMessages[2].
CanMessageRow& FieldFilling::row(int message) {
    return form_.CanMessages[static_cast<size_t>(message - 1)];
}

char FieldFilling::position(int at) const {
    return hardwarePosition(connection_.HardwareCode, at);
}

void FieldFilling::Felderausfuellen() {
    // Stored on the connection before anything else, because position() reads the code from there,
    // not from the edit.
    connection_.HardwareCode = platform::trim(form_.Hardware.text());
    restoreBaseLayout();
    // In a temperature build the panel shows and the window widens; a two-range code with position
    // 4 = '2' shows the stator temperatures too, without the wider layout.
    if (position(6) == '2') {
        form_.pnl_temperature.setVisible(true);
        form_.statorTemperatures.setVisible(true);
        form_.setWidths(ParameterForm::kTemperatureWidth, ParameterForm::kTemperaturePanelWidth);
    }
    if (position(4) == '2') form_.statorTemperatures.setVisible(true);
    // Any position-4 character other than '0', '1' or '2' keeps the base layout, with range 2
    // shown.
    if (position(4) == '0') fillSingleRange();
    if (position(4) == '1' || position(4) == '2') fillTwoRanges();
    if (position(3) == '0') form_.Current.setEnabled(false);
    if (position(3) == '1') form_.Current.setEnabled(true);
    // Output 3's list is filled in both branches. With '0', ComboBox12 goes to the not-available
    // entry. With '1', its selection is cleared, and a two-output stator also gets ComboBox14
    // enabled with nothing selected.
    if (position(5) == '0') {
        form_.ComboBox12.select(kNotAvailableIndex);
        fillOutput3();
        writer_.CurrentClick();
    }
    if (position(5) == '1') {
        form_.ComboBox12.select(ChoiceControl::kNone);
        writer_.CurrentClick();
        if (position(1) == '2') {
            form_.ComboBox14.setEnabled(true);
            form_.ComboBox14.select(ChoiceControl::kNone);
        }
        fillOutput3();
    }
}

// A stator of another build may have been connected before: start from the
// layout the window opens with, so nothing of the earlier build lingers.
void FieldFilling::restoreBaseLayout() {
    form_.pnl_temperature.setVisible(false);
    form_.statorTemperatures.setVisible(false);
    form_.setWidths(ParameterForm::kStartWidth, ParameterForm::kStartPanelWidth);
    form_.restoreCanContents();
    for (CanMessageRow& message : form_.CanMessages) message.setEnabled(true);
    form_.speedA.setVisible(true);
    form_.speedB.setVisible(true);
    // Undoes what fillSingleRange hides, so switching from a single-range to a dual-range stator
    // shows range 2 again.
    showRange2(true);
    form_.iAnalogOutput9.setVisible(false);
    form_.diagnoseRange2.setVisible(true);
    form_.simulateRange2.setVisible(true);
    form_.Current.setEnabled(true);
}

void FieldFilling::showRange2(bool on) {
    form_.rotorRange2.setVisible(on);
    // The three range-2 edits change both visibility and input, while their labels below only
    // change enabled state.
    for (TextControl* edit : {&form_.RatedTorque2, &form_.Sensitivity2N, &form_.Sensitivity2P}) {
        edit->setVisible(on);
        edit->setEnabled(on);
    }
    for (FormControl* label :
         {&form_.lbl_ratedTorque_2, &form_.lbl_sensitivityCW_2, &form_.lbl_sensitivityCCW_2})
        label->setEnabled(on);
    form_.Label43.setVisible(on);
    form_.iAnalogOutput8.setVisible(on);
    // Label43 and iAnalogOutput8 are enabled only when shown; hiding them leaves their enabled
    // state as it was.
    if (on) {
        form_.Label43.setEnabled(true);
        form_.iAnalogOutput8.setEnabled(true);
    }
}

void FieldFilling::fillSingleRange() {
    showRange2(false);
    form_.iAnalogOutput9.setVisible(false);
    form_.diagnoseRange2.setVisible(false);
    form_.simulateRange2.setVisible(false);
    // With one selectable output only Torque 1 Filter A is offered; with two, both filters of
    // range 1.
    buildOutputLists({kTorque1A}, {kTorque1A, kTorque1B});
    applySpeedSensors();
    // Both temperature rows get their id and rate from the stator and their content labels before
    // they are enabled. Rows 5 and 6 are disabled in every single-range build.
    if (position(6) == '2') {
        readTemperatureMessage(kStatorTemperatureMessage, 355, 356);
        readTemperatureMessage(kRotorTemperatureMessage, 351, 352);
        labelTemperatureMessage(kStatorTemperatureMessage, kStatorTexts);
        labelTemperatureMessage(kRotorTemperatureMessage, kRotorTexts);
        row(kStatorTemperatureMessage).setEnabled(true);
        row(kRotorTemperatureMessage).setEnabled(true);
    } else {
        row(kStatorTemperatureMessage).setEnabled(false);
        row(kRotorTemperatureMessage).setEnabled(false);
    }
    row(5).setEnabled(false);
    row(6).setEnabled(false);
}

void FieldFilling::fillTwoRanges() {
    showRange2(true);
    // A dual-range build with temperatures reads and enables only the stator row; the rotor row is
    // labelled but stays disabled.
    if (position(4) == '2') {
        readTemperatureMessage(kStatorTemperatureMessage, 355, 356);
        labelTemperatureMessage(kStatorTemperatureMessage, kStatorTexts);
        labelTemperatureMessage(kRotorTemperatureMessage, kRotorTexts);
        row(kStatorTemperatureMessage).setEnabled(true);
        row(kRotorTemperatureMessage).setEnabled(false);
    }
    const std::vector<std::string> bothRanges = {kTorque1A, kTorque1B, kTorque2A, kTorque2B};
    // Positions 1 = '0', '1' and '2' pass the same four torque entries; buildOutputLists tells
    // them apart by position 1 itself.
    if (position(1) == '0' || position(1) == '1') buildOutputLists(bothRanges, bothRanges);
    if (position(7) == '1' || position(7) == '0') applySpeedSensors();
    if (position(1) == '2') buildOutputLists(bothRanges, bothRanges);
}

// The output boxes' lists by position 1; `oneOutput` and `twoOutputs` are
// the torque entries for one and for two selectable outputs. The speed
// entries follow the sensors the stator has, Speed A after the first range's
// torques and Speed B last.
void FieldFilling::buildOutputLists(const std::vector<std::string>& oneOutput,
                                    const std::vector<std::string>& twoOutputs) {
    // Example with two ranges and position 7 = '2': the list is 1A, 1B, Speed A, 2A, 2B, Speed B.
    // With a single range, {1A} and sensors '1', it is 1A, Speed A; with sensors '0', it is 1A,
    // Speed B.
    const bool twoRanges = position(4) == '1' || position(4) == '2';
    auto withSpeeds = [this, twoRanges](const std::vector<std::string>& torques) {
        constexpr size_t kRange1Torques = 2;
        std::vector<std::string> list;
        const char sensors = position(7);
        for (size_t i = 0; i < torques.size(); ++i) {
            list.push_back(torques[i]);
            const bool afterRange1 = twoRanges ? i + 1 == kRange1Torques : i + 1 == torques.size();
            if (afterRange1 && (sensors == '1' || sensors == '2')) list.emplace_back(kSpeedA);
        }
        if (sensors == '0' || sensors == '2') list.emplace_back(kSpeedB);
        return list;
    };
    const std::vector<std::string> notConnected = {kNotConnected};
    // Position 1 '0' leaves output 1 "not connected"; '1' disables output 2 and clears the range
    // box only on a single-range stator; '2' gives output 2 the same list as output 1. Any other
    // character returns before CurrentClick.
    switch (position(1)) {
        case '0':
            form_.ComboBox11.setEntries(notConnected);
            disableOutput2(twoRanges);
            form_.ComboBox12.select(kNotAvailableIndex);
            break;
        case '1':
            form_.ComboBox11.setEntries(withSpeeds(oneOutput));
            disableOutput2(!twoRanges);
            break;
        case '2':
            form_.ComboBox11.setEntries(withSpeeds(twoOutputs));
            form_.ComboBox13.setEntries(form_.ComboBox11.entries());
            form_.ComboBox13.setEnabled(true);
            break;
        default:
            return;
    }
    writer_.CurrentClick();
}

// Output 2 without a selectable signal; `clearRange` also takes the range
// box's selection away.
void FieldFilling::disableOutput2(bool clearRange) {
    form_.ComboBox13.setEntries({kNotConnected});
    form_.ComboBox13.setEnabled(false);
    form_.ComboBox14.setEnabled(false);
    if (clearRange) form_.ComboBox14.select(ChoiceControl::kNone);
}

void FieldFilling::fillOutput3() {
    // Output 3 always offers the stator temperature and the status.
    form_.ComboBox15.setEnabled(true);
    form_.ComboBox15.setEntries({kStatorTemperature, kStatus});
}

void FieldFilling::applySpeedSensors() {
    const char sensors = position(7);
    // An unknown sensor character leaves visibility and CAN rows untouched.
    if (sensors != '0' && sensors != '1' && sensors != '2') return;
    const bool a = sensors != '0';
    const bool b = sensors != '1';
    // Sensors '0' give Speed B only, '1' Speed A only, '2' both. CAN rows 1-2 follow Speed B and
    // rows 7-8 follow Speed A.
    form_.speedA.setVisible(a);
    form_.speedB.setVisible(b);
    for (const int message : {1, 2}) row(message).setEnabled(b);
    for (const int message : {7, 8}) row(message).setEnabled(a);
}

void FieldFilling::readTemperatureMessage(int message, int idCode, int rateCode) {
    CanMessageRow& target = row(message);
    // Once an earlier read has failed, no further stator reads happen in this pass, and the row
    // keeps its previous contents.
    if (connection_.ResponseError) return;
    if (const auto id = link_.read(idCode)) {
        target.id.setText(paddedNumber(*id, 0));
    } else {
        connection_.ResponseError = true;
        return;
    }
    if (const auto period = link_.read(rateCode)) {
        // A period the sample-rate table has no text for leaves the rate selection unchanged
        // without raising an error.
        if (const auto text = sampleRateTable().textOf(*period)) target.rate.selectText(*text);
    } else {
        connection_.ResponseError = true;
    }
}

void FieldFilling::labelTemperatureMessage(int message, const TemperatureTexts& texts) {
    // Only the content texts change; enabling the row is up to the caller.
    row(message).high.setText(texts.high);
    row(message).low.setText(texts.low);
}

}  // namespace torvex
