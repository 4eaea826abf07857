#pragma once

#include "monitor_form.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QWidget;

namespace platform {
class FlowIndicator;
class Led;
class LedBar;
class Thermometer;
class ValueDisplay;
}  // namespace platform

namespace torvex {

class LiveDisplay;

// Keeps the monitoring widgets in step with the live state the engines
// change. The program's changes redraw the widgets; nothing here runs a
// handler. Unhooks every control when it goes.
class MonitorBinding : public QObject {
    Q_OBJECT
public:
    // Background of an alarm field that is on, and of one that is off.
    static constexpr QRgb kAlarmColour = 0xFF0000;
    static constexpr QRgb kNormalColour = 0xFFFFFF;
    // A torque display while the test signal is on: white on blue.
    static constexpr QRgb kHighlightBackground = 0x0000FF;
    static constexpr QRgb kHighlightText = 0xFFFFFF;

    explicit MonitorBinding(QObject* parent = nullptr);
    ~MonitorBinding() override;

    void display(LiveDisplay& widget, ValueControl& control);
    void display(platform::ValueDisplay& widget, ValueControl& control);
    void bar(platform::LedBar& widget, ValueControl& control);
    void thermometer(platform::Thermometer& widget, ValueControl& control);
    void led(platform::Led& widget, FlagControl& control);
    void flow(platform::FlowIndicator& widget, FlagControl& control);
    // An edit whose background is red while the flag is on, else white.
    void alarm(QLineEdit& widget, FlagControl& control);
    void text(QLineEdit& widget, TextControl& control);
    // A production-test field: its text, green or red.
    void testField(QLineEdit& widget, TestFieldControl& control);
    // Enabled state of a menu item; never enabled while allowed says no.
    void enabled(QAction& item, FormControl& control, std::function<bool()> allowed = nullptr);
    // Enabled and visible state.
    void state(QWidget& widget, FormControl& control);

private:
    void follow(FormControl& control, std::function<void()> redraw);

    std::vector<FormControl*> followed_;
};

}  // namespace torvex
