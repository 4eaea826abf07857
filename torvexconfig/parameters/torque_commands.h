#pragma once

#include "form_controls.h"
#include "parameter_form.h"
#include "parameter_link.h"
#include "read_all.h"

#include <string>

namespace torvex {

// What the stator's commands need of the windows around them.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(const std::string& caption, const std::string& text) = 0;
    // The hourglass; the status monitor takes it away again.
    virtual void setBusy(bool busy) = 0;
    // "Progress" with this caption and its bar at 0, until the status
    // monitor sees the operation end.
    virtual void showProgressWindow(const std::string& caption) = 0;
    // The "Start..." notice before a read-all.
    virtual void showLoadWindow() = 0;
};

// The commands the stator acts on at once: zero, test signal, the inductive
// power supply set-up, the range switch of the dual-range variant, the
// special RZ function of output 1, and the speed sensor window's choice.
// The long ones leave their end to the status monitor (AwaitStatusAfterCommand).
class TorqueCommands {
public:
    static constexpr const char* kTestSignalOn = "T&est Signal on";
    static constexpr const char* kTestSignalOff = "T&est Signal off";
    static constexpr const char* kRangeCaption = "RZ2 Function";
    // Lines end in LF: the message boxes break lines there.
    static constexpr const char* kLowRangeQuestion =
        "Do you want to switch into the lower torque range ?\n"
        "\n"
        "Status out = 4,9V -> channel 1 active\n"
        "Analogue out1  = channel 1 (low range)";
    static constexpr const char* kHighRangeQuestion =
        "Do you want to switch into the higher torque range ?\n"
        "\n"
        "Status out = 0,1V -> channel 2 active\n"
        "Analogue out1  = channel 2 (high range)";
    static constexpr const char* kSpecialCaption = "Special RZ Function";
    static constexpr const char* kSpecialQuestion =
        "Do you want to set the special RZ function ?\n"
        "\n"
        "Test in < 2V\n"
        "Status out = 0,1V -> channel 2 active\n"
        "Analogue out1  = channel 2 (high range)\n"
        "\n"
        "Test in > 22V\n"
        "Status out = 4,9V -> channel 1 active\n"
        "Analogue out1  = channel 1 (low range)";
    static constexpr const char* kSupplyProgress = " Setup Inductive Power Supply";
    static constexpr const char* kLowRangeProgress = " Switch to low range (torque1) ";
    static constexpr const char* kHighRangeProgress = " Switch to high range (torque2) ";

    static constexpr int kSetZero = 50;
    static constexpr int kTestSignalOnCode = 51;
    static constexpr int kTestSignalOffCode = 52;
    static constexpr int kSwitchRange = 112;
    static constexpr int kSupplySetup = 113;
    static constexpr int kSpeedSensor = 204;
    static constexpr int kSpecialFunction = 205;

    TorqueCommands(StatorConnection& connection, ParameterForm& form, CommandHost& host,
                   ReadAll& readAll);

    // The captions of the menu item and of the torque pop-up's item: the
    // only record of whether the test signal is on.
    TextControl estSignal1;
    TextControl TestSignal1;

    void Torque01Click();
    void estSignal1Click();
    void SetupInducticePowerSupply1Click();
    void LowRange1Click();
    void HighRange1Click();
    void SpecialRZFunction1Click();

    // The speed sensor window: its ComboBox1 (form.speedSensorChoice) was
    // changed; the stator measures with that sensor and the analog outputs
    // go back to their defaults for it.
    void speedSensorChanged();
    // Its "OK": the window has closed; the set-up is read again.
    void speedSensorDone();

private:
    void switchRange(bool high);
    void readAllAgain();

    StatorConnection& connection_;
    ParameterForm& form_;
    CommandHost& host_;
    ReadAll& readAll_;
    ParameterLink link_;
};

}  // namespace torvex
