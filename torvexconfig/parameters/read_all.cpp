/*
 * Reads the stator's whole parameter set into the form in readAllOrder's order, then gates
 * controls by firmware version. Button1Click stops the status timer, clears ResponseError and
 * steps through the rows, skipping later rows once a read fails, except the second request of an
 * alarm pair. readStep sends the hardware code, firmware version and special function to their own
 * readers and passes every other reply to show, which fills the row's edit or choice by its Shown
 * kind. Later steps read HardwareCode and SoftwareVersion from the connection as the earlier
 * readers left them.
 */
#include "read_all.h"

#include "parameter_table.h"
#include "platform/text_format.h"
#include "torvexconfig/link/parameter_protocol.h"

#include <cmath>

namespace torvex {

namespace {

constexpr int kHardwareCode = 99;
constexpr int kFirmwareVersion = 98;
constexpr int kRatedTorque1 = 103;
constexpr int kOutput2Range = 201;
constexpr int kCurrentOutput = 203;
constexpr int kSpecialFunction = 205;
// The second request of each alarm pair runs whenever the first one ran.
constexpr int kPairSeconds[] = {13, 15};
// After this step the alarm control goes back to its first page, even if the step's read failed.
constexpr int kLastAlarmStep = 15;

// Versions that gate features: the special function from above 1.34 (at
// exactly 1.34 neither gate applies), the extra diagnosis displays from above 2.42.
constexpr double kSpecialFunctionVersion = 1.34;
constexpr double kDiagnosisVoltagesVersion = 2.42;

// Caption of the second alarm channel's page, picked by hardware position 6.
constexpr const char* kAlarmPageOff = "n/a";
constexpr const char* kAlarmPageOn = "Alarm2";

bool secondOfPair(int step) {
    for (const int s : kPairSeconds)
        if (s == step) return true;
    return false;
}

// A seven-digit hardware code travels as a number, so its leading zeros are
// lost on the way ("0011112" arrives as 11112); every position counts.
std::string hardwareText(double value) {
    // Pads to seven digits, so 11112 becomes "0011112"; a negative, fractional or eight-digit
    // value is shown unpadded, which keeps the size subtraction from going below zero.
    constexpr int kDigits = 7;
    constexpr double kLimit = 1e7;
    if (value >= 0 && value < kLimit && value == std::floor(value)) {
        std::string text = numberText(value, 0);
        return std::string(static_cast<size_t>(kDigits) - text.size(), '0') + text;
    }
    return numberText(value, 0);
}

}  // namespace

ReadAll::ReadAll(StatorConnection& connection, ParameterForm& form, ParameterHost& host,
                 ParameterWriter& writer)
    : connection_(connection),
      form_(form),
      host_(host),
      writer_(writer),
      link_(connection),
      filling_(connection, form, writer) {}

// A step runs only while no earlier read has failed. A pair's second step instead follows whether
// the step just before it ran, so a failing first half still lets its second half go.
void ReadAll::Button1Click() {
    connection_.Timer_status->stop();
    connection_.ResponseError = false;
    bool previousRan = false;
    for (const ParameterRow* row : readAllOrder()) {
        const bool runs = secondOfPair(row->step) ? previousRan : !connection_.ResponseError;
        previousRan = runs;
        if (!runs) continue;
        readStep(*row);
        if (row->step == kLastAlarmStep) form_.PC_AlarmControl.select(0);
    }
    applyDiagnosisGate();
    // One message however many reads failed.
    if (connection_.ResponseError) host_.showMessage(kNoResponse);
    connection_.Timer_status->start();
    host_.closeLoadWindow();
}

void ReadAll::readStep(const ParameterRow& row) {
    switch (row.code) {
        case kHardwareCode:
            return readHardwareCode();
        case kFirmwareVersion:
            return readFirmwareVersion();
        case kSpecialFunction:
            return readSpecialFunction();
        case kOutput2Range:
            // On hardware with '1' at position 1, output 2's range is not shown: the request is
            // sent and the box is cleared.
            if (hardwarePosition(connection_.HardwareCode, 1) == '1') {
                link_.request(readRequest(kOutput2Range));  // the echo is not checked here
                form_.ComboBox14.select(ChoiceControl::kNone);
                return;
            }
            break;
        default:
            break;
    }
    const auto value = link_.read(row.code);
    if (!value) {
        connection_.ResponseError = true;
        return;
    }
    show(row, *value);
    // CurrentClick applies the state just read to the output range boxes; with
    // SkipNextCurrentWrite still set it writes nothing.
    if (row.code == kCurrentOutput) writer_.CurrentClick();
}

void ReadAll::show(const ParameterRow& row, double value) {
    if (TextControl* edit = editOf(form_, row)) {
        if (row.shown == Shown::RatedTorque) {
            edit->setText(ratedTorqueText(value));
            // Rated torque 1 also sets the torque display's decimals from the text just shown.
            if (row.code == kRatedTorque1)
                form_.iAnalogOutput1.setDecimals(torqueDisplayDecimals(edit->text()));
        } else {
            edit->setText(numberText(value, row.decimals));
        }
        return;
    }
    ChoiceControl* choice = choiceOf(form_, row);
    if (!choice) return;
    if (row.shown == Shown::ByIndex) {
        // The value is taken as an entry index without any lookup.
        choice->select(static_cast<int>(std::trunc(value)));
        return;
    }
    const auto text = row.values->textOf(value);
    if (text && choice->selectText(*text)) return;
    // An output without a selectable signal lists "N.C." alone: that is what
    // it carries, whatever the stator keeps for it. Other boxes keep their
    // selection when the value has no entry.
    if (choice->entries() == std::vector<std::string>{kNotConnected}) choice->select(0);
}

// HardwareCode takes the form's trimmed, padded text, so later hardwarePosition and
// substitutedCode calls see all seven digits. A position 6 other than '0', including a missing
// position returned as '\0', enables the second alarm channel's controls.
void ReadAll::readHardwareCode() {
    const auto value = link_.read(kHardwareCode);
    if (!value) {
        connection_.ResponseError = true;
        return;
    }
    form_.Hardware.setText(hardwareText(*value));
    connection_.HardwareCode = platform::trim(form_.Hardware.text());
    const bool range2Alarm = hardwarePosition(connection_.HardwareCode, 6) != '0';
    form_.TS_AlarmChannel2.setText(range2Alarm ? kAlarmPageOn : kAlarmPageOff);
    form_.TS_AlarmChannel2.setEnabled(range2Alarm);
    form_.E_AlarmMin2.setEnabled(range2Alarm);
    form_.E_AlarmMax2.setEnabled(range2Alarm);
    form_.Label48.setEnabled(range2Alarm);
    filling_.Felderausfuellen();
}

void ReadAll::readFirmwareVersion() {
    const auto value = link_.read(kFirmwareVersion);
    if (!value) {
        connection_.ResponseError = true;
        return;
    }
    // A reply of 134 is stored as 1.34 and shown as "1.34".
    connection_.SoftwareVersion = softwareVersion(*value);
    form_.Software.setText(numberText(connection_.SoftwareVersion, 2));
}

// The request goes out whatever the version. Below 1.34 the diagnostics and special function
// controls are hidden, and only above it is the reply used; a value other than 0 or 1 leaves the
// title unchanged.
void ReadAll::readSpecialFunction() {
    const auto reply = link_.request(readRequest(kSpecialFunction));
    const double version = connection_.SoftwareVersion;
    if (version < kSpecialFunctionVersion) {
        form_.Diagnostics1.setVisible(false);
        form_.SpecialRZFunction1.setVisible(false);
    }
    if (!(version > kSpecialFunctionVersion)) return;
    if (!reply || reply->code != kSpecialFunction) {
        connection_.ResponseError = true;
        return;
    }
    if (reply->value == 0) {
        form_.lbl_analogOutTitle.setTitle(kAnalogOutputTitle, TitleControl::kDefaultColour);
    } else if (reply->value == 1) {
        form_.lbl_analogOutTitle.setTitle(ParameterWriter::kSpecialTitle,
                                          TitleControl::kAlertColour);
    }
}

void ReadAll::applyDiagnosisGate() {
    // These controls are only ever shown here; an older version does not hide them.
    if (connection_.SoftwareVersion > kDiagnosisVoltagesVersion) {
        form_.diagnoseVoltages.setVisible(true);
        form_.Simulate1.setVisible(true);
    }
}

}  // namespace torvex
