// "Read &Parameter from rotor" of the "&Torquemeter" menu and the rotor window.
#include "main_window.h"

#include "torvexconfig/parameters/form_binding.h"
#include "torvexconfig/parameters/rotor_window.h"

#include <QGroupBox>
#include <QLineEdit>

namespace torvex {

namespace {
// A line edit of the rotor window is paired with the rotor form's text control, both held as
// pointers to members, so one loop can bind every field.
struct RotorFieldRow {
    QLineEdit* TFormReadParameter::*edit;
    TextControl RotorForm::*control;
};
// There are twelve fields. Adding one needs a matching member in both TFormReadParameter and
// RotorForm.
const RotorFieldRow kRotorFields[] = {
    {&TFormReadParameter::SerialNo, &RotorForm::SerialNo},
    {&TFormReadParameter::RatedTorque1, &RotorForm::RatedTorque1},
    {&TFormReadParameter::Sensitivity1P, &RotorForm::Sensitivity1P},
    {&TFormReadParameter::Sensitivity1N, &RotorForm::Sensitivity1N},
    {&TFormReadParameter::RatedTorque2, &RotorForm::RatedTorque2},
    {&TFormReadParameter::Sensitivity2P, &RotorForm::Sensitivity2P},
    {&TFormReadParameter::Sensitivity2N, &RotorForm::Sensitivity2N},
    {&TFormReadParameter::TempMax, &RotorForm::TempMax},
    {&TFormReadParameter::TempElektronik, &RotorForm::TempElektronik},
    {&TFormReadParameter::TempAntrieb, &RotorForm::TempAntrieb},
    {&TFormReadParameter::TempMitte, &RotorForm::TempMitte},
    {&TFormReadParameter::TempAbtrieb, &RotorForm::TempAbtrieb},
};
}  // namespace

void TForm1::ReadParameter1Click() {
    rotorRead_.ReadParameter1Click();
}

void TForm1::showRotorWindow() {
    if (TFormReadParameter* w = windows_.FormReadParameter) w->showOver(*this);
}

// Nothing happens when the rotor window doesn't exist. Otherwise a fresh binding replaces any
// earlier one, and the window's save button is routed to rotorRead_.
void TForm1::bindRotorWindow() {
    TFormReadParameter* w = windows_.FormReadParameter;
    if (!w) return;
    rotorBinding_ = std::make_unique<FormBinding>();
    for (const RotorFieldRow& row : kRotorFields)
        rotorBinding_->edit(*(w->*row.edit), rotorForm_.*row.control);
    // The range-2 fields and their labels show with the stator's second range.
    rotorBinding_->state(*w->Range2, form_.rotorRange2);
    w->onSave = [this] { rotorRead_.SaveClick(); };
}

}  // namespace torvex
