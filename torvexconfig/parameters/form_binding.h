#pragma once

#include "form_controls.h"

#include <QLabel>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace platform {
class RadioGroup;
}

namespace torvex {

// A live value of the main window: "---" until one arrives, then fixed point
// with the decimals the parameters decide. In its error state it shows "OFF";
// highlighted it is white on blue.
class LiveDisplay : public QLabel {
    Q_OBJECT
public:
    static constexpr const char* kNoValue = "---";
    static constexpr const char* kOff = "OFF";

    explicit LiveDisplay(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    // A value already shown is redrawn with the new precision.
    void setDecimals(int decimals);
    void showValue(double value);
    void clearValue();
    void setError(bool on);
    bool error() const { return error_; }
    void setHighlighted(bool on);
    bool highlighted() const { return highlighted_; }

private:
    void redraw();

    int decimals_ = 1;
    std::optional<double> value_;
    bool error_ = false;
    bool highlighted_ = false;
};

// Keeps widgets in step with the form's controls. A change the program makes
// to a control redraws its widgets without running any handler; a change the
// user makes goes into the control and then runs the handler given here.
// Several widgets may follow one control.
class FormBinding : public QObject {
    Q_OBJECT
public:
    // What runs after the user changed a control.
    using Handler = std::function<void()>;

    explicit FormBinding(QObject* parent = nullptr);
    // Unhooks every control, so a form that outlives the widgets is safe.
    ~FormBinding() override;

    void edit(QLineEdit& widget, TextControl& control);
    void title(QLabel& widget, TitleControl& control);
    void combo(QComboBox& widget, ChoiceControl& control, Handler handler);
    void radio(platform::RadioGroup& widget, ChoiceControl& control, Handler handler);
    // The selected page is the control's index; the user may turn pages.
    void pages(QTabWidget& widget, ChoiceControl& control);
    // The caption and the enabled state of one page.
    void page(QTabWidget& widget, int index, TextControl& control);
    void display(LiveDisplay& widget, DisplayControl& control);
    // Enabled and visible state only.
    void state(QWidget& widget, FormControl& control);
    // A menu item the parameters show or hide.
    void action(QAction& item, FormControl& control);

private:
    // Runs redraw now and after every change of the control, with the
    // widgets' own change signals held back.
    void follow(FormControl& control, std::function<void()> redraw);
    // A user change, unless it is the echo of a redraw.
    void userChange(const std::function<void()>& take, const Handler& handler) const;

    std::vector<FormControl*> followed_;
    int redrawing_ = 0;
};

}  // namespace torvex
