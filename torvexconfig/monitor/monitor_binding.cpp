/*
 * Connects monitoring widgets to the live controls of the monitor form. Each public method builds
 * a redraw lambda for one kind of widget and passes it to follow. follow chains the lambda after
 * whatever handler the control already had, records the control and runs the chain once, so the
 * widget shows the current state straight away. The lambdas hold the widget and the control by
 * reference, so both must stay alive while the control can still fire. The destructor clears
 * onChanged on every followed control.
 */
#include "monitor_binding.h"

#include "platform/gui/instruments.h"
#include "torvexconfig/parameters/form_binding.h"

#include <QAction>
#include <QLineEdit>
#include <QPalette>

namespace torvex {

namespace {

void paintBackground(QWidget& widget, QRgb background) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, QColor(background));
    widget.setPalette(palette);
}

void drawState(QWidget& widget, const FormControl& control) {
    widget.setEnabled(control.enabled());
    // isHidden() equal to visible() means the widget disagrees with the control. For example,
    // hidden true with visible true shows it. setVisible therefore runs only when it changes
    // something.
    if (widget.isHidden() == control.visible()) widget.setVisible(control.visible());
}

}  // namespace

MonitorBinding::MonitorBinding(QObject* parent) : QObject(parent) {}

MonitorBinding::~MonitorBinding() {
    // This removes the whole handler, including any that was chained in before follow.
    for (FormControl* control : followed_) control->onChanged = nullptr;
}

void MonitorBinding::follow(FormControl& control, std::function<void()> redraw) {
    // The earlier handler runs first and then this redraw. Following the same control twice chains
    // both redraws.
    control.onChanged = [previous = std::move(control.onChanged), redraw = std::move(redraw)] {
        if (previous) previous();
        redraw();
    };
    followed_.push_back(&control);
    // The first draw happens now rather than waiting for the control's next change.
    control.onChanged();
}

void MonitorBinding::display(LiveDisplay& widget, ValueControl& control) {
    follow(control, [&widget, &control] {
        // A control with no value yet, before its first setValue, clears the display.
        if (control.value())
            widget.showValue(*control.value());
        else
            widget.clearValue();
        widget.setError(control.error());
        widget.setHighlighted(control.highlighted());
    });
}

void MonitorBinding::display(platform::ValueDisplay& widget, ValueControl& control) {
    follow(control, [&widget, &control] {
        if (control.value())
            widget.setValue(*control.value());
        else
            widget.clearValue();
        widget.setError(control.error());
    });
}

void MonitorBinding::bar(platform::LedBar& widget, ValueControl& control) {
    // No value yet shows as 0 on the bar.
    follow(control, [&widget, &control] { widget.setValue(control.value().value_or(0.0)); });
}

void MonitorBinding::thermometer(platform::Thermometer& widget, ValueControl& control) {
    follow(control, [&widget, &control] {
        // With no value, the thermometer keeps what it last showed.
        if (control.value()) widget.setValue(*control.value());
    });
}

void MonitorBinding::led(platform::Led& widget, FlagControl& control) {
    follow(control, [&widget, &control] { widget.setOn(control.on()); });
}

void MonitorBinding::flow(platform::FlowIndicator& widget, FlagControl& control) {
    follow(control, [&widget, &control] { widget.setOn(control.on()); });
}

void MonitorBinding::alarm(QLineEdit& widget, FlagControl& control) {
    follow(control, [&widget, &control] {
        paintBackground(widget, control.on() ? kAlarmColour : kNormalColour);
    });
}

void MonitorBinding::text(QLineEdit& widget, TextControl& control) {
    follow(control, [&widget, &control] {
        const QString text = QString::fromStdString(control.text());
        // The text is replaced only when it differs, so redraws caused by enabled or visible
        // changes leave the edit's contents as they are.
        if (widget.text() != text) widget.setText(text);
        drawState(widget, control);
    });
}

void MonitorBinding::testField(QLineEdit& widget, TestFieldControl& control) {
    follow(control, [&widget, &control] {
        widget.setText(QString::fromStdString(control.text()));
        using V = TestFieldControl::Verdict;
        // Verdict None, which a field has before its first setResult, gets the normal white
        // background.
        if (control.verdict() == V::None) {
            paintBackground(widget, kNormalColour);
            return;
        }
        paintBackground(widget, control.verdict() == V::Green ? TestFieldControl::kGreen
                                                              : TestFieldControl::kRed);
    });
}

void MonitorBinding::enabled(QAction& item, FormControl& control, std::function<bool()> allowed) {
    follow(control, [&item, &control, allowed = std::move(allowed)] {
        // A null allowed counts as yes. Otherwise the item is enabled only when both the control
        // and allowed agree.
        item.setEnabled(control.enabled() && (!allowed || allowed()));
    });
}

void MonitorBinding::state(QWidget& widget, FormControl& control) {
    follow(control, [&widget, &control] { drawState(widget, control); });
}

}  // namespace torvex
