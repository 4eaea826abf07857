#pragma once

#include "parameter_form.h"
#include "torque_commands.h"
#include "torvexconfig/link/named_controls.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace torvex {

class FormBinding;

// "Speed sensor setup": which speed sensor the stator measures with. A new
// choice is sent at once and resets the analog outputs to suit it; "OK"
// closes the window and reads the set-up again.
class TForm_SpeedSensor : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Speed sensor setup";

    TForm_SpeedSensor(ParameterForm& form, TorqueCommands& commands, QWidget* parent = nullptr);

    // Shows the window centred on owner.
    void showOver(const QWidget& owner);

    // "Speed B mag/opt", "Speed A inductive", bound to the form's choice.
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;  // "OK"

    void ComboBox1Change();
    void Button1Click();

    std::vector<NamedControl> namedControls() const;

private:
    TorqueCommands& commands_;
    FormBinding* binding_;
};

}  // namespace torvex
