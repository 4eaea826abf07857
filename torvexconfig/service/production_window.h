#pragma once

#include "production_test.h"

#include "torvexconfig/link/app_context.h"
#include "torvexconfig/link/named_controls.h"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace torvex {

class MonitorBinding;

// "Keithley": the production test's results, green inside the limits and red
// outside, the fields the tester types, "Save" and "Abort". Not modal; the
// procedures run from the main window's "COM-Test" menu.
class TForm_Keithley : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Keithley";

    TForm_Keithley(AppContext& context, ProductionTest& test, QWidget* parent = nullptr);
    ~TForm_Keithley() override;

    ProductionTest& test() { return test_; }
    // Edit1 ... Edit101.
    QLineEdit* Edit(int n) const;
    QPushButton* Button1 = nullptr;  // "Save"
    QPushButton* Button2 = nullptr;  // "Abort"

    // Writes the result file; says "Cannot open file" when it cannot.
    void Button1Click();
    // Stops the output sweeps of a running Messen.
    void Button2Click();

    std::vector<NamedControl> namedControls() const;

private:
    QLineEdit* makeField(int n, QWidget* parent);
    QWidget* buildOutputs();
    QWidget* buildCalibration();
    QWidget* buildStator();
    QWidget* buildChecks();
    QWidget* buildTyped();

    AppContext& context_;
    ProductionTest& test_;
    MonitorBinding* binding_;
    std::array<QLineEdit*, ProductionForm::kLastField + 1> edits_{};
};

}  // namespace torvex
