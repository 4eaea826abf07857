/*
 * Paints the panel instruments. ValueDisplay shows its state through two labels. Led, LedBar,
 * Thermometer and FlowIndicator keep their state in fields that setters change before calling
 * update(), so drawing happens in paintEvent on Qt's next repaint. fraction is shared by the bar
 * and the thermometer to place a value within their range.
 */
#include "instruments.h"

#include "platform/text_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr QColor kUnlit(60, 60, 60);
constexpr QColor kBarLow(40, 200, 60);
constexpr QColor kBarHigh(230, 60, 40);
constexpr QColor kMercury(210, 30, 30);
constexpr QColor kFlow(40, 120, 230);
// How far the bar is lit before its segments turn to the warning colour.
constexpr double kBarWarningFraction = 0.8;

// Position of value between minimum and maximum, clamped to 0..1. For 0..100, 25 gives 0.25, -5
// gives 0 and 150 gives 1. An empty or reversed range gives 0, which avoids dividing by zero.
double fraction(double value, double minimum, double maximum) {
    if (maximum <= minimum) return 0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}
}  // namespace

ValueDisplay::ValueDisplay(const QString& unit, int decimals, QWidget* parent)
    : QFrame(parent), decimals_(decimals) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    valueLabel_ = new QLabel(kNoValue, this);
    valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = valueLabel_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    valueLabel_->setFont(big);
    layout->addWidget(valueLabel_, 1);
    unitLabel_ = new QLabel(unit, this);
    unitLabel_->setVisible(!unit.isEmpty());
    layout->addWidget(unitLabel_);
}

void ValueDisplay::setValue(double value) {
    value_ = value;
    redraw();
}

void ValueDisplay::clearValue() {
    value_.reset();
    redraw();
}

void ValueDisplay::setDecimals(int decimals) {
    decimals_ = decimals;
    redraw();
}

void ValueDisplay::setError(bool on) {
    error_ = on;
    redraw();
}

QString ValueDisplay::text() const {
    return valueLabel_->text();
}

// The error state outranks the value, so setError(false) brings back the value still held in
// value_. Every setter ends here, so the label always follows the fields.
void ValueDisplay::redraw() {
    if (error_)
        valueLabel_->setText(kOff);
    else if (value_)
        valueLabel_->setText(QString::fromStdString(formatFixed(*value_, decimals_)));
    else
        valueLabel_->setText(kNoValue);
}

Led::Led(QColor onColour, QWidget* parent) : QWidget(parent), colour_(onColour) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Led::setOn(bool on) {
    // No repaint when the state does not change.
    if (on_ == on) return;
    on_ = on;
    update();
}

void Led::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The diameter leaves a pixel for the pen, and the circle is centred whatever the widget's
    // shape.
    const int d = std::min(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QRadialGradient shine(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    // Off is a much darker shade of the same colour, so an unlit LED still shows its colour.
    const QColor base = on_ ? colour_ : colour_.darker(350);
    shine.setColorAt(0, base.lighter(on_ ? 170 : 130));
    shine.setColorAt(1, base);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(shine);
    p.drawEllipse(r);
}

void Led::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (onDoubleClick) onDoubleClick();
}

LedBar::LedBar(double minimum, double maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), value_(minimum) {}

void LedBar::setValue(double value) {
    value_ = value;
    update();
}

int LedBar::litSegments() const {
    // For a range of 0..100 and a value of 42: 0.42 × 20 = 8.4, which rounds to 8 segments; 43
    // gives 8.6, which rounds to 9.
    return static_cast<int>(std::lround(fraction(value_, minimum_, maximum_) * kSegments));
}

void LedBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const double h = (height() - 2.0) / kSegments;
    const int lit = litSegments();
    for (int i = 0; i < kSegments; ++i) {
        // Segments from index 16 upward (0.8 × 20) take the warning colour, which makes the top
        // four red.
        const QColor on = i >= kSegments * kBarWarningFraction ? kBarHigh : kBarLow;
        // Segment i counts up from the bottom, each h high, with a pixel of black kept above and
        // below.
        const QRectF seg(3, height() - 1 - (i + 1) * h + 1, width() - 6, h - 2);
        p.fillRect(seg, i < lit ? on : kUnlit);
    }
}

Thermometer::Thermometer(double minimum, double maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), value_(minimum) {}

void Thermometer::setValue(double value) {
    value_ = value;
    update();
}

void Thermometer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bulb = 18;
    const double tubeW = 8;
    const double x = 10;
    const double top = 8;
    const double bottom = height() - bulb - 4;
    const QRectF tube(x + (bulb - tubeW) / 2, top, tubeW, bottom - top + 4);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(tube, tubeW / 2, tubeW / 2);
    // Fraction 0 puts the mercury's top at bottom, and 1 puts it at top. The rectangle reaches 6
    // pixels past bottom so the column joins the bulb.
    const double level = bottom - fraction(value_, minimum_, maximum_) * (bottom - top);
    p.setPen(Qt::NoPen);
    p.setBrush(kMercury);
    p.drawRect(QRectF(tube.left() + 1.5, level, tubeW - 3, bottom - level + 6));
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawEllipse(QRectF(x, height() - bulb - 2, bulb, bulb));
    // Scale: five steps beside the tube.
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.8);
    p.setFont(f);
    // Five ticks from bottom to top, with labels rounded to whole numbers: a range of 0..100 is
    // labelled 0, 25, 50, 75 and 100.
    for (int i = 0; i <= 4; ++i) {
        const double y = bottom - i * (bottom - top) / 4;
        p.drawLine(QPointF(tube.right() + 2, y), QPointF(tube.right() + 6, y));
        const double v = minimum_ + i * (maximum_ - minimum_) / 4;
        p.drawText(QPointF(tube.right() + 8, y + 4), QString::number(v, 'f', 0));
    }
}

FlowIndicator::FlowIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FlowIndicator::setOn(bool on) {
    // Only setOn(true) advances the phase, so the dashes stop while no fresh data switches the
    // pipe on.
    if (on) ++phase_;
    on_ = on;
    update();
}

void FlowIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pipe = QRectF(rect()).adjusted(1, 2, -1, -2);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(on_ ? kFlow.lighter(160) : QColor(200, 200, 200));
    p.drawRoundedRect(pipe, pipe.height() / 2, pipe.height() / 2);
    if (!on_) return;
    // Dashes that move one step to the right with every reply.
    constexpr int kStep = 12;
    // phase × 4 mod 12: phase 1 gives 4, 2 gives 8 and 3 gives 0. Each step is a third of a dash
    // period, and the pattern repeats every three calls.
    const int shift = (phase_ * kStep / 3) % kStep;
    p.setClipRect(pipe.adjusted(2, 0, -2, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(kFlow);
    // Starting one period left of the pipe fills the gap that the shift opens at the left. The
    // clip, inset by 2 pixels, keeps dashes off the rounded ends.
    for (double xx = pipe.left() - kStep + shift; xx < pipe.right(); xx += kStep)
        p.drawRect(QRectF(xx, pipe.top() + 3, kStep / 2.0, pipe.height() - 6));
}

}  // namespace platform
