#pragma once

#include "form_controls.h"
#include "parameter_form.h"
#include "parameter_link.h"

#include <string>

namespace torvex {

// The rotor parameter window's fields, without the widgets. The range-2
// fields and their labels show or hide with ParameterForm::rotorRange2.
struct RotorForm {
    RotorForm();

    TextControl SerialNo;
    TextControl RatedTorque1, Sensitivity1P, Sensitivity1N;
    TextControl RatedTorque2, Sensitivity2P, Sensitivity2N;
    TextControl TempMax, TempElektronik, TempAntrieb, TempMitte, TempAbtrieb;
};

// What the rotor read needs of the windows around it.
class RotorHost {
public:
    virtual ~RotorHost() = default;
    // The hourglass; the status monitor restores the cursor.
    virtual void setBusy(bool busy) = 0;
    // The progress window with this caption and its bar visible at 0.
    virtual void showProgressWindow(const std::string& caption) = 0;
    virtual void closeProgressWindow() = 0;
    // A message box with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // The rotor parameter window, not modal.
    virtual void showRotorWindow() = 0;
};

// Fetches the rotor's own test report and temperatures through the stator
// into the rotor window, and hands the report to the main window on "Save".
class RotorRead {
public:
    static constexpr const char* kProgressCaption = " Read Parameter from Rotor";
    static constexpr const char* kCannotRead = "      Cannot read parameter       ";
    // The stator needs a few seconds for the transfer; its status reply
    // tells that it is done. Counted in watch ticks: 30 s.
    static constexpr int kStatusWaitTicks = 300;
    // Status bit 14 (message 64 of bits 8-15): the rotor's data are unreadable.
    static constexpr unsigned kCannotReadBit = 0x4000;

    RotorRead(StatorConnection& connection, ParameterForm& main, RotorForm& rotor,
              const TextControl& status1, RotorHost& host);

    // The rotor read: start the transfer, wait for the stator's status, read
    // the rotor's values into the window and show it when all went well.
    void ReadParameter1Click();
    // The window's "Save": the test report into the main window's fields,
    // then code 074 lets the stator take the rotor's data over. The window
    // closes itself after.
    void SaveClick();

private:
    void waitForStatus();
    void readFields();

    StatorConnection& connection_;
    ParameterForm& main_;
    RotorForm& rotor_;
    const TextControl& status1_;
    RotorHost& host_;
    ParameterLink link_;
    bool running_ = false;
};

}  // namespace torvex
