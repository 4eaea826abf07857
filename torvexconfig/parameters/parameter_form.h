#pragma once

#include "form_controls.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace torvex {

// The analog output panel's title; code 205 switches it to the special title.
constexpr const char* kAnalogOutputTitle = "Analog output";

// One CAN transmit message of the "Send / Receive" group: identifier, the
// two read-only contents fields and the rate box. Enabling a row means all four.
struct CanMessageRow {
    TextControl id;
    TextControl high;  // bytes 7 ... 4
    TextControl low;   // bytes 3 ... 0
    ChoiceControl rate;

    void setEnabled(bool on);
};

// The parameter set as the main window shows it, and every control the
// parameter engines show, hide, enable or fill, named as the window design
// names them. Engines work on this; windows bind their widgets to it.
struct ParameterForm {
    static constexpr int kCanMessages = 11;
    static constexpr int kStartWidth = 1119;        // window and maximum width
    static constexpr int kStartPanelWidth = 1100;   // CAN panel
    static constexpr int kTemperatureWidth = 1393;  // with the temperature panel
    static constexpr int kTemperaturePanelWidth = 1377;

    ParameterForm();

    // --- test report and identity ---
    TextControl Software, Hardware;
    TextControl Sensitivity1P, Sensitivity1N, RatedTorque1;
    TextControl Sensitivity2P, Sensitivity2N, RatedTorque2;
    FormControl lbl_ratedTorque_2, lbl_sensitivityCW_2, lbl_sensitivityCCW_2;  // their labels
    TextControl ImpRev, ImpRev2, MaxSpeed, SerialNo, SerialNoS;

    // --- CAN transmission ---
    ChoiceControl CANONOFF, CANSpeed, Identifier, CAN_Format, CAN_Format2;
    TextControl ReceiveIdentifier;
    // Messages 1..11: Edit1..Edit11, Edit12..Edit22, Edit23..Edit33 and
    // ComboBox1..ComboBox10, ComboBox17.
    std::array<CanMessageRow, kCanMessages> CanMessages;

    // --- filters ---
    ChoiceControl ComboFilterA, ComboFilterB, ComboFilterC, ComboFilterD;

    // --- alarms ---
    TextControl E_AlarmMax1, E_AlarmMin1, E_AlarmMax2, E_AlarmMin2;
    TextControl Edit38, Edit37;     // speed maximum, minimum
    FormControl Label48;            // the range-2 alarm page's label
    ChoiceControl PC_AlarmControl;  // the alarm pages: "Range 1", range 2
    TextControl TS_AlarmChannel2;   // range 2's page: its caption and state

    // --- analog outputs ---
    TitleControl lbl_analogOutTitle;
    ChoiceControl ComboBox11, ComboBox13, ComboBox15;  // outputs 1, 2, 3
    ChoiceControl ComboBox12, ComboBox14;              // ranges of outputs 1, 2
    ChoiceControl Current, Current_range;

    // --- live displays whose layout follows the hardware ---
    DisplayControl iAnalogOutput1;           // torque 1; its decimals follow the rated torque
    DisplayControl speedA{true};             // Label38 + iAnalogOutput2
    DisplayControl speedB{true};             // Label42 + iAnalogOutput4
    DisplayControl Label43, iAnalogOutput8;  // torque 2
    // A second torque 2 display nothing feeds: kept hidden so no "---" stays on screen.
    DisplayControl iAnalogOutput9{false};
    FormControl pnl_temperature{false};  // rotor temperatures: Label34, Label44, iAnalogOutput5, 6
    FormControl statorTemperatures{false};  // Label45, Label46, iAnalogOutput7, iAnalogOutput3
    int windowWidth = kStartWidth;
    int canPanelWidth = kStartPanelWidth;

    // --- menu items the version gates hide or show ---
    FormControl Diagnostics1, SpecialRZFunction1;
    FormControl Simulate1{false};

    // --- controls of other windows ---
    FormControl rotorRange2;     // rotor window: RatedTorque2, Sensitivity2N/P, Label19, 21..23
    FormControl diagnoseRange2;  // diagnosis: iLedBar2, iAnalogDisplay3
    FormControl diagnoseVoltages{false};  // diagnosis: iAnalogOutput1..3, "V1", "V3", "V2"
    FormControl simulateRange2;           // simulation: Button31, Button35, Button36
    ChoiceControl speedSensorChoice;      // speed sensor window's ComboBox1

    // Every CAN message's contents fields back to what the stator ships.
    void restoreCanContents();

    // Calls onWidthChanged after a width change (the window resizes).
    void setWidths(int window, int panel);
    std::function<void()> onWidthChanged;
};

// Names of the CAN row controls, message k at index k-1.
struct CanRowNames {
    const char* id;
    const char* high;
    const char* low;
    const char* rate;
};
extern const std::array<CanRowNames, ParameterForm::kCanMessages> kCanRowNames;

}  // namespace torvex
