#pragma once

#include "form_binding.h"
#include "parameter_form.h"
#include "parameter_writer.h"
#include "torvexconfig/link/named_controls.h"

#include <QWidget>

#include <string_view>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class FlowIndicator;
}

namespace torvex {

// The parameter panels of the main window: a widget for every control of the
// parameter form, named as the window design names it and carrying its code
// in the dynamic property "Tag", bound to the form. A user's change of a
// choice writes it at once through the writer; edits are only written by
// Send All.
class ParameterPanels : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTagProperty = "Tag";
    // Between the panels; the temperature panel fills the rest of the
    // widened CAN panel's width beside them.
    static constexpr int kSpacing = 6;

    ParameterPanels(ParameterForm& form, ParameterWriter& writer, QWidget* parent = nullptr);

    // The CAN panel takes the width the form gives (the window's own width
    // is the window's business).
    void applyWidths();

    // A control by its name; null when there is none.
    QWidget* control(std::string_view name) const;
    std::vector<NamedControl> namedControls() const { return named_; }

    QLineEdit* RatedTorque1 = nullptr;
    QGroupBox* Panel5 = nullptr;
    QWidget* pnl_temperature = nullptr;
    QTabWidget* PC_AlarmControl = nullptr;
    QLabel* lbl_analogOutTitle = nullptr;
    LiveDisplay* iAnalogOutput1 = nullptr;
    // The "Measurement" panel's label "Torque 1", flow indicator and buttons.
    QLabel* lbl_torque1 = nullptr;
    platform::FlowIndicator* iPipe1 = nullptr;
    QPushButton* Button2 = nullptr;  // "Show Status"
    QPushButton* Button3 = nullptr;  // " Reset Status"
    // The CAN panel's bus state as the stator's screen shows it.
    QLineEdit* status = nullptr;

protected:
    // The key filter of the parameter edits (RatedTorque1KeyPress).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTestReport();
    QWidget* buildIdentity();
    QWidget* buildOutputs();
    QWidget* buildFiltersAndAlarms();
    QWidget* buildMeasurement();
    QWidget* buildTemperatures();
    QGroupBox* buildCanPanel();

    // The widget of a parameter row, built, bound and tagged on first use.
    QWidget* parameterWidget(const ParameterRow& row);
    QWidget* parameterWidget(const char* name);
    QLabel* label(const char* name, const QString& text, FormControl* control = nullptr);
    LiveDisplay* display(const char* name, DisplayControl& control);
    void add(const char* name, QWidget* widget);
    // What runs when the user changes the choice of this row.
    FormBinding::Handler choiceHandler(const ParameterRow& row);

    ParameterForm& form_;
    ParameterWriter& writer_;
    FormBinding* binding_;
    std::vector<NamedControl> named_;
};

}  // namespace torvex
