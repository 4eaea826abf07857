/*
 * Keeps Qt widgets in step with the form's model controls. Each binding call hooks a redraw into
 * the control's onChanged chain through follow and draws once. Input widgets also get their change
 * signal routed to userChange, which stores the new value in the control and runs the handler. A
 * counter raised during every redraw makes userChange drop the signals that a redraw's own setText
 * or setCurrentIndex emits. LiveDisplay is a label showing a formatted value, "---" or "OFF".
 */
#include "form_binding.h"

#include "platform/gui/radio_group.h"
#include "platform/text_format.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>

namespace torvex {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList qtList(const std::vector<std::string>& texts) {
    QStringList out;
    for (const std::string& t : texts) out << qt(t);
    return out;
}

// isHidden() equal to visible() means widget and control disagree; for example, a hidden widget
// whose control is visible gets setVisible(true).
void drawState(QWidget& widget, const FormControl& control) {
    widget.setEnabled(control.enabled());
    // Hidden widgets stay hidden until the form shows them; showing an
    // already shown child is no change.
    if (widget.isHidden() == control.visible()) widget.setVisible(control.visible());
}

}  // namespace

LiveDisplay::LiveDisplay(QWidget* parent) : QLabel(kNoValue, parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // Default text on white; the test signal turns it white on blue.
    setAutoFillBackground(true);
    // Auto-fill is switched on above so that the label paints its Window colour at all.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
}

void LiveDisplay::setDecimals(int decimals) {
    decimals_ = decimals;
    redraw();
}

void LiveDisplay::showValue(double value) {
    value_ = value;
    redraw();
}

void LiveDisplay::clearValue() {
    value_.reset();
    redraw();
}

void LiveDisplay::setError(bool on) {
    // Skipping an unchanged state avoids a needless setText.
    if (error_ == on) return;
    error_ = on;
    redraw();
}

void LiveDisplay::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    QPalette palette = this->palette();
    // Highlighting changes only the palette, so it is independent of the error state and of the
    // value shown.
    palette.setColor(QPalette::Window, on ? QColor(Qt::blue) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, on ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(palette);
}

void LiveDisplay::redraw() {
    // The error state wins over a value, but the value is kept, so clearing the error shows it
    // again.
    if (error_)
        setText(kOff);
    else
        setText(value_ ? qt(platform::formatFixed(*value_, decimals_)) : QString(kNoValue));
}

FormBinding::FormBinding(QObject* parent) : QObject(parent) {}

FormBinding::~FormBinding() {
    // The whole onChanged is set to null, which also drops any callback chained before this
    // binding's.
    for (FormControl* control : followed_) control->onChanged = nullptr;
}

void FormBinding::follow(FormControl& control, std::function<void()> redraw) {
    // A counter rather than a flag, so a redraw that changes another followed control keeps the
    // guard raised until the outermost redraw ends.
    auto guarded = [this, redraw = std::move(redraw)] {
        ++redrawing_;
        redraw();
        --redrawing_;
    };
    // The earlier callback runs first, so several widgets following one control redraw in the
    // order they were bound.
    control.onChanged = [previous = std::move(control.onChanged), guarded] {
        if (previous) previous();
        guarded();
    };
    followed_.push_back(&control);
    guarded();
}

void FormBinding::userChange(const std::function<void()>& take, const Handler& handler) const {
    // Signals emitted while any redraw runs are echoes of the program's change, not the user's;
    // the handler may be null.
    if (redrawing_ > 0) return;
    take();
    if (handler) handler();
}

void FormBinding::edit(QLineEdit& widget, TextControl& control) {
    follow(control, [&widget, &control] {
        const QString text = qt(control.text());
        // Comparing first avoids resetting the cursor on each keystroke: the typed text reaches
        // the control, and the redraw then finds it equal.
        if (widget.text() != text) widget.setText(text);
        drawState(widget, control);
    });
    connect(&widget, &QLineEdit::textChanged, this, [this, &widget, &control] {
        userChange([&] { control.takeUserText(widget.text().toStdString()); }, nullptr);
    });
}

void FormBinding::title(QLabel& widget, TitleControl& control) {
    follow(control, [&widget, &control] {
        widget.setText(qt(control.text()));
        QPalette palette = widget.palette();
        palette.setColor(QPalette::WindowText, QColor(QRgb(control.colour())));
        widget.setPalette(palette);
        drawState(widget, control);
    });
}

void FormBinding::combo(QComboBox& widget, ChoiceControl& control, Handler handler) {
    follow(control, [&widget, &control] {
        const QStringList entries = qtList(control.entries());
        QStringList shown;
        for (int i = 0; i < widget.count(); ++i) shown << widget.itemText(i);
        // Rebuilding only on a real change matters because clear and addItems emit
        // currentIndexChanged; during a redraw the guard drops those signals.
        if (shown != entries) {
            widget.clear();
            widget.addItems(entries);
        }
        if (widget.currentIndex() != control.index()) widget.setCurrentIndex(control.index());
        drawState(widget, control);
    });
    connect(&widget, &QComboBox::currentIndexChanged, this,
            [this, &control, handler = std::move(handler)](int index) {
                userChange([&] { control.takeUserIndex(index); }, handler);
            });
}

void FormBinding::radio(platform::RadioGroup& widget, ChoiceControl& control, Handler handler) {
    follow(control, [&widget, &control] {
        const QStringList entries = qtList(control.entries());
        if (widget.items() != entries) {
            widget.clear();
            for (const QString& e : entries) widget.addItem(e);
        }
        if (widget.itemIndex() != control.index()) widget.setItemIndex(control.index());
        drawState(widget, control);
    });
    widget.onClick = [this, &widget, &control, handler = std::move(handler)] {
        userChange([&] { control.takeUserIndex(widget.itemIndex()); }, handler);
    };
}

void FormBinding::pages(QTabWidget& widget, ChoiceControl& control) {
    follow(control, [&widget, &control] {
        // A control without a selection leaves the current tab as it is.
        if (control.hasSelection() && widget.currentIndex() != control.index())
            widget.setCurrentIndex(control.index());
        drawState(widget, control);
    });
    connect(&widget, &QTabWidget::currentChanged, this, [this, &control](int index) {
        userChange([&] { control.takeUserIndex(index); }, nullptr);
    });
}

void FormBinding::page(QTabWidget& widget, int index, TextControl& control) {
    follow(control, [&widget, index, &control] {
        widget.setTabText(index, qt(control.text()));
        widget.setTabEnabled(index, control.enabled());
        // Both the tab and its page widget follow the enabled state, so a disabled page cannot be
        // reached through a shortcut either.
        if (QWidget* page = widget.widget(index)) page->setEnabled(control.enabled());
    });
}

void FormBinding::display(LiveDisplay& widget, DisplayControl& control) {
    follow(control, [&widget, &control] {
        // Decimals are pushed only when they differ, because setDecimals redraws the text.
        if (widget.decimals() != control.decimals()) widget.setDecimals(control.decimals());
        drawState(widget, control);
    });
}

void FormBinding::state(QWidget& widget, FormControl& control) {
    follow(control, [&widget, &control] { drawState(widget, control); });
}

void FormBinding::action(QAction& item, FormControl& control) {
    // Enabling stays with the window that gives the item its handler.
    follow(control, [&item, &control] { item.setVisible(control.visible()); });
}

}  // namespace torvex
