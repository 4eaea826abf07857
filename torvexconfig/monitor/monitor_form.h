#pragma once

#include "torvexconfig/parameters/form_controls.h"

#include <array>
#include <optional>
#include <string>

namespace torvex {

// A control that is on or off: a LED, a flow indicator, a field coloured
// red for an alarm.
class FlagControl : public FormControl {
public:
    using FormControl::FormControl;
    bool on() const { return on_; }
    void setOn(bool on);

private:
    bool on_ = false;
};

// A live value display: the last value shown (none before the first), its
// error state (shows "OFF") and the test-signal highlight (white on blue).
class ValueControl : public FormControl {
public:
    using FormControl::FormControl;
    const std::optional<double>& value() const { return value_; }
    bool error() const { return error_; }
    bool highlighted() const { return highlighted_; }
    void setValue(double value);
    void setError(bool on);
    void setHighlighted(bool on);

private:
    std::optional<double> value_;
    bool error_ = false;
    bool highlighted_ = false;
};

// A production-test field: the value text and whether it was in range.
class TestFieldControl : public TextControl {
public:
    enum class Verdict { None, Green, Red };
    static constexpr unsigned kGreen = 0xC0DCC0;  // money green, RGB(192, 220, 192)
    static constexpr unsigned kRed = 0xFF0000;
    Verdict verdict() const { return verdict_; }
    void setResult(std::string text, bool inRange);

private:
    Verdict verdict_ = Verdict::None;
};

// The "Diagnosis" window's live state.
struct DiagnosisForm {
    static constexpr int kSteps = 11;

    ValueControl iLedBar1, iLedBar2;  // value x 10
    ValueControl Display1, Display2, Display3, Display4, Display5;
    ValueControl iThermometer1;
    FlagControl AlarmTorque, AlarmSpeed, AlarmIR;  // iLedRound1..3
    ValueControl HiddenOutput1, HiddenOutput2, HiddenOutput3;
    // Production-test fields, steps 1-5 and 9-11.
    TestFieldControl Edit86, Edit87, Edit88, Edit89, Edit90, Edit91, Edit92, Edit93;
    // The value of each reading step (1..11), none before its first reading.
    std::array<std::optional<double>, kSteps + 1> DiagnosisReadings{};
};

// Everything live the windows show, without the widgets: the main window's
// live displays and alarm colours, the flow indicator, the range items, the
// "Digital Display", the "Serial Graph"'s rate and the diagnosis. Engines
// change it; windows bind to it. Layout of the displays (visibility,
// decimals) stays in the ParameterForm.
struct MonitorForm {
    // --- main window, "Measurement" ---
    ValueControl iAnalogOutput1;                  // torque 1
    ValueControl iAnalogOutput8;                  // torque 2
    ValueControl iAnalogOutput2;                  // speed A
    ValueControl iAnalogOutput4;                  // speed B
    ValueControl iAnalogOutput5, iAnalogOutput6;  // rotor temperatures 1, 2
    ValueControl iAnalogOutput7, iAnalogOutput3;  // stator temperatures 1, 2
    FlagControl iPipe1;                           // flows while the stator answers
    TextControl Status1{false};                   // the status word, hidden
    FormControl torque1Label;                     // "Torque 1"; "Torque 2" is Label43

    // --- alarm fields coloured red (on) or white ---
    FlagControl E_AlarmMax1, E_AlarmMax2, E_AlarmMin1, E_AlarmMin2;
    FlagControl Edit38, Edit37;  // speed maximum, minimum

    // --- "&RZ2" menu ---
    FormControl LowRange1, HighRange1;

    // --- CAN state field, from the screen reader ---
    TextControl status;

    // --- "Digital Display" ---
    ValueControl Frequency1, Frequency2, Frequency3;

    // --- "Serial Graph" ---
    ValueControl iIntegerOutput1;  // "Readings / s"

    DiagnosisForm diagnosis;
};

}  // namespace torvex
