#pragma once

#include "command_simulator.h"
#include "torvexconfig/link/named_controls.h"
#include "torvexconfig/parameters/parameter_form.h"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QPushButton;

namespace torvex {

class FormBinding;

// "Simulation": one button per test function of the stator, in four groups.
// Not modal; closing it switches both simulations off.
class TForm_Simulate : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Simulation";

    TForm_Simulate(CommandSimulator& simulator, ParameterForm& form, QWidget* parent = nullptr);
    ~TForm_Simulate() override;

    // Shows the window centred on owner.
    void showOver(const QWidget& owner);

    // Button1 ... Button38 by name; null for a name the window lacks.
    QPushButton* button(const std::string& name) const;

    void FormClose();

    std::vector<NamedControl> namedControls() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CommandSimulator& simulator_;
    FormBinding* binding_;
    std::map<std::string, QPushButton*> buttons_;
};

}  // namespace torvex
