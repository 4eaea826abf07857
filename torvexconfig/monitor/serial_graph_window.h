#pragma once

#include "monitor_host.h"

#include "torvexconfig/link/named_controls.h"

#include <QWidget>

#include <functional>

namespace platform {
class TimePlot;
class ValueDisplay;
}  // namespace platform

namespace torvex {

// "Serial Graph": torque 1, speed and torque 2 against the time of day, and
// the readings per second of the fast poll. Stays on top of the main window.
class TForm_MS : public QWidget, public GraphSink {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Serial Graph";
    static constexpr const char* kReadingsHint = "Readings / s";
    static constexpr int kPointsPerChannel = 30000;
    static constexpr double kTimeSpanSeconds = 0.001 * 24 * 3600;  // 0.001 day
    static constexpr const char* kTimeFormat = "hh:mm:ss";
    // Value axes and channels, by index.
    enum Axis { TorqueAxis, SpeedAxis };
    enum Channel { Channel1, Channel2, Channel3 };

    explicit TForm_MS(QWidget* parent = nullptr);

    // Shows the window centred on owner (FormShow).
    void showOver(const QWidget& owner);

    // GraphSink: channel 1 torque 1, 2 speed, 3 torque 2.
    void addPoint(int channel, std::chrono::system_clock::time_point time, double value) override;

    platform::TimePlot* iPlot2 = nullptr;
    platform::ValueDisplay* iIntegerOutput1 = nullptr;
    std::vector<NamedControl> namedControls() const;

    // Runs when the window has closed (FormClose).
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace torvex
