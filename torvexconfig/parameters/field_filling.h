#pragma once

#include "parameter_form.h"
#include "parameter_link.h"
#include "parameter_writer.h"

namespace torvex {

// Adapts the form to the stator's hardware code: which controls show and
// take input, the analog output lists, the CAN rows that carry temperatures.
class FieldFilling {
public:
    FieldFilling(StatorConnection& connection, ParameterForm& form, ParameterWriter& writer);

    // Run by read-all right after code 099 was read.
    void Felderausfuellen();

private:
    StatorConnection& connection_;
    ParameterForm& form_;
    ParameterWriter& writer_;
    ParameterLink link_;
};

}  // namespace torvex
