#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QCustomPlot;
class QCPAxis;
class QCPGraph;

namespace platform {

// A real-time plot against the local time of day: a time axis that scrolls
// with the newest point, value axes (the first on the left, the others on
// the right) and channels that keep a fixed number of their latest points.
// A value axis starts at its minimum and span and grows to take in every
// point it is given; it never shrinks on its own.
class TimePlot : public QWidget {
    Q_OBJECT
public:
    using WallClock = std::chrono::system_clock::time_point;

    struct AxisSetup {
        QString name;   // "Torque"
        QString title;  // "Nm", the text beside the axis
        double minimum;
        double span;
        QColor colour;  // labels and title when the plot is shown
    };
    struct ChannelSetup {
        QString name;   // "Channel 1"
        QString title;  // "Torque 1", shown in the legend
        int axis;       // index into the value axes
        QColor colour;
        int capacity;  // points kept
    };

    TimePlot(double timeSpanSeconds, const QString& timeFormat, std::vector<AxisSetup> axes,
             std::vector<ChannelSetup> channels, QWidget* parent = nullptr);

    void addPoint(int channel, WallClock when, double value);
    void clear();

    int channelCount() const { return static_cast<int>(graphs_.size()); }
    int pointCount(int channel) const;
    double lastValue(int channel) const;
    QString channelTitle(int channel) const;
    QColor channelColour(int channel) const;
    QString axisTitle(int axis) const;
    QColor axisLabelColour(int axis) const;
    // Visible time range, seconds since the epoch.
    double timeFrom() const;
    double timeTo() const;
    double axisMinimum(int axis) const;
    double axisMaximum(int axis) const;
    // Redraws at once (the plot otherwise redraws when it gets to it).
    void replotNow();

    QCustomPlot* plot() const { return plot_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void colourAxes();
    void scheduleReplot();

    QCustomPlot* plot_;
    double timeSpan_;
    std::vector<AxisSetup> axisSetups_;
    std::vector<QCPAxis*> axes_;
    std::vector<ChannelSetup> channelSetups_;
    std::vector<QCPGraph*> graphs_;
    bool replotPending_ = false;
    // Key of the newest point: the time axis ends there.
    std::optional<double> newest_;
};

}  // namespace platform
