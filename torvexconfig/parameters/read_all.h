#pragma once

#include "field_filling.h"
#include "parameter_form.h"
#include "parameter_host.h"
#include "parameter_link.h"
#include "parameter_table.h"
#include "parameter_writer.h"

namespace torvex {

// Read-all: fetches the whole parameter set in its fixed order into the form.
class ReadAll {
public:
    static constexpr const char* kNoResponse = "No response from Torquemeter";

    ReadAll(StatorConnection& connection, ParameterForm& form, ParameterHost& host,
            ParameterWriter& writer);

    // Stops the status poll, reads every code while the stator answers, runs
    // the field filling and CurrentClick, reports a failure once, starts the
    // status poll again and closes the "Start..." notice.
    void Button1Click();

private:
    void readStep(const ParameterRow& row);
    void show(const ParameterRow& row, double value);
    void readHardwareCode();
    void readFirmwareVersion();
    void readSpecialFunction();
    void applyDiagnosisGate();

    StatorConnection& connection_;
    ParameterForm& form_;
    ParameterHost& host_;
    ParameterWriter& writer_;
    ParameterLink link_;
    FieldFilling filling_;
};

}  // namespace torvex
