/*
 * Builds the "Serial Graph" window, which stays on top. It has a time plot with a torque axis and
 * a speed axis, three channels of which torque 1 and torque 2 share the torque axis, and a
 * fixed-width readings-per-second display below. As a GraphSink it takes the fast poll's 1-based
 * channel numbers and passes them to the plot's 0-based channels. showOver centres it on the
 * owner, an accepted close runs onClosed, and namedControls lists the plot and the rate display by
 * object name.
 */
#include "serial_graph_window.h"

#include "platform/gui/instruments.h"
#include "platform/gui/time_plot.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace torvex {

namespace {
const QColor kTorque1Colour(0, 135, 132);
const QColor kSpeedColour(79, 36, 84);
const QColor kTorque2Colour(231, 64, 17);
constexpr int kStartWidth = 900;
constexpr int kStartHeight = 520;
constexpr int kRateWidth = 90;
}  // namespace

TForm_MS::TForm_MS(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("Form_MS");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);

    std::vector<platform::TimePlot::AxisSetup> axes = {
        {"Torque", "Nm", -10, 20, kTorque1Colour},
        {"Speed", "rpm", 0, 100, kSpeedColour},
    };
    // All three channels get the same point count, kPointsPerChannel.
    const auto n = kPointsPerChannel;
    std::vector<platform::TimePlot::ChannelSetup> channels = {
        {"Channel 1", "Torque 1", TorqueAxis, kTorque1Colour, n},
        {"Channel 2", "Speed", SpeedAxis, kSpeedColour, n},
        {"Channel 3", "Torque 2", TorqueAxis, kTorque2Colour, n},
    };
    // The time span is 0.001 day, which is 86.4 seconds of history across the plot.
    iPlot2 = new platform::TimePlot(kTimeSpanSeconds, kTimeFormat, std::move(axes),
                                    std::move(channels), this);
    iPlot2->setObjectName("iPlot2");
    layout->addWidget(iPlot2, 1);

    auto* below = new QHBoxLayout;
    iIntegerOutput1 = new platform::ValueDisplay(QString(), 0, this);
    iIntegerOutput1->setObjectName("iIntegerOutput1");
    iIntegerOutput1->setToolTip(kReadingsHint);
    iIntegerOutput1->setFixedWidth(kRateWidth);
    below->addWidget(new QLabel(kReadingsHint, this));
    below->addWidget(iIntegerOutput1);
    below->addStretch();
    layout->addLayout(below);
    // The starting size is set here. showOver later keeps the current size and does not fit it to
    // the contents.
    resize(kStartWidth, kStartHeight);
}

void TForm_MS::showOver(const QWidget& owner) {
    const QRect frame = owner.frameGeometry();
    // For example, an owner frame centred at (500, 400) places the 900 x 520 window at top-left
    // (50, 140).
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void TForm_MS::addPoint(int channel, std::chrono::system_clock::time_point time, double value) {
    // Channel 1 maps to plot index 0 (Channel1) and channel 3 maps to index 2 (Channel3).
    iPlot2->addPoint(channel - 1, time, value);
}

void TForm_MS::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // onClosed runs only for an accepted close.
    if (event->isAccepted() && onClosed) onClosed();
}

std::vector<NamedControl> TForm_MS::namedControls() const {
    return {{"iPlot2", platform::TimePlot::staticMetaObject, iPlot2},
            {"iIntegerOutput1", platform::ValueDisplay::staticMetaObject, iIntegerOutput1}};
}

}  // namespace torvex
