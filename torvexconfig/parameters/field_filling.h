#pragma once

#include "parameter_form.h"
#include "parameter_link.h"
#include "parameter_writer.h"

#include <string>
#include <vector>

namespace torvex {

// Adapts the form to the stator's hardware code: which controls show and
// take input, the analog output lists, the CAN rows that carry temperatures.
class FieldFilling {
public:
    FieldFilling(StatorConnection& connection, ParameterForm& form, ParameterWriter& writer);

    // Run by read-all right after code 099 was read.
    void Felderausfuellen();

    // The contents texts of a CAN message that carries temperatures.
    struct TemperatureTexts {
        const char* high;
        const char* low;
    };

private:
    CanMessageRow& row(int message);
    char position(int at) const;
    void restoreBaseLayout();
    void showRange2(bool on);
    void fillSingleRange();
    void fillTwoRanges();
    void buildOutputLists(const std::vector<std::string>& oneOutput,
                          const std::vector<std::string>& twoOutputs);
    void disableOutput2(bool clearRange);
    void fillOutput3();
    void applySpeedSensors();
    void readTemperatureMessage(int message, int idCode, int rateCode);
    void labelTemperatureMessage(int message, const TemperatureTexts& texts);

    StatorConnection& connection_;
    ParameterForm& form_;
    ParameterWriter& writer_;
    ParameterLink link_;
};

}  // namespace torvex
