#pragma once

#include "platform/plot_series.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QTimer;

namespace platform {

// A real-time plot against the local time of day: a time axis that scrolls
// with the newest point, value axes (the first on the left, the others on
// the right) and channels that keep a fixed number of their latest points.
// A tracking value axis starts at its minimum and span and grows to take in
// every point of its shown channels; it never shrinks on its own.
//
// The points live in PlotSeries; each redraw hands the plot at most the
// lowest and highest point of every pixel column, so a redraw costs the
// same however many points there are and no single-point spike is lost.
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

    // By default redraws at most every 40 ms however fast points come.
    static constexpr int kMinReplotIntervalMs = 40;

    TimePlot(double timeSpanSeconds, const QString& timeFormat, std::vector<AxisSetup> axes,
             std::vector<ChannelSetup> channels, QWidget* parent = nullptr);
    ~TimePlot() override;

    void addPoint(int channel, WallClock when, double value);
    // Deletes every point; the axes stay where they are.
    void clear();

    int channelCount() const { return static_cast<int>(graphs_.size()); }
    int pointCount(int channel) const;
    double lastValue(int channel) const;
    const PlotSeries& series(int channel) const;

    QString channelTitle(int channel) const;
    QColor channelColour(int channel) const;
    int channelAxis(int channel) const;
    bool channelVisible(int channel) const;
    bool channelInLegend(int channel) const;
    void setChannelTitle(int channel, const QString& title);
    void setChannelColour(int channel, const QColor& colour);
    // An axis that does not exist is ignored.
    void setChannelAxis(int channel, int axis);
    void setChannelVisible(int channel, bool visible);
    void setChannelInLegend(int channel, bool inLegend);

    int axisCount() const { return static_cast<int>(axes_.size()); }
    QString axisTitle(int axis) const;
    QColor axisLabelColour(int axis) const;
    double axisMinimum(int axis) const;
    double axisMaximum(int axis) const;
    bool axisTracking(int axis) const;
    // Tracking on: the axis grows to take in new points.
    void setAxisTracking(int axis, bool on);
    // Moves the axis to start at `minimum`, keeping its span.
    void setAxisMinimum(int axis, double minimum);
    // Ignored unless positive.
    void setAxisSpan(int axis, double span);

    // Visible time range, seconds since the epoch.
    double timeFrom() const;
    double timeTo() const;
    double timeSpan() const { return timeSpan_; }
    // The time axis shows `seconds`, ending at the newest point (or now).
    void setTimeSpan(double span);
    bool timeScrolling() const { return scrolling_; }
    // Scrolling on: each newer point moves the time axis to end at it.
    void setTimeScrolling(bool on);
    // The time axis from the oldest to the newest point of the shown
    // channels; the fitted length becomes the span new points scroll with.
    void zoomToFit();

    // What the plot was handed to draw of a channel at its last redraw (see
    // PlotSeries::envelope); nothing for a hidden channel.
    std::vector<PlotPoint> drawnPoints(int channel) const;
    // The shown channels' points in the visible window (see plotCsv).
    std::string visibleCsv(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    bool saveCsv(const QString& fileName) const;
    // The plot as it is shown; width and height 0 take the widget's.
    bool savePng(const QString& fileName, int width = 0, int height = 0);

    // Redraws at once (the plot otherwise redraws when it gets to it).
    void replotNow();
    // The shortest time between two redraws that new points ask for: a
    // window that must spare the processor can draw less often.
    int replotInterval() const { return replotInterval_; }
    void setReplotInterval(int ms) { replotInterval_ = std::max(0, ms); }

    QCustomPlot* plot() const { return plot_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Channel {
        ChannelSetup setup;
        PlotSeries series;
        bool visible = true;
        bool inLegend = true;
    };

    void colourAxes();
    void scheduleReplot();
    void growAxis(int axis, double value);
    // Hands every shown graph the envelope of the time window in `columns`.
    void refreshGraphs(int columns);
    int plotColumns() const;
    Channel& channelAt(int index);
    const Channel& channelAt(int index) const;
    QCPAxis* axisAt(int index) const;
    void scrollTo(double newest);

    QCustomPlot* plot_;
    QTimer* replotTimer_;
    QElapsedTimer sinceReplot_;
    int replotInterval_ = kMinReplotIntervalMs;
    double timeSpan_;
    bool scrolling_ = true;
    std::vector<AxisSetup> axisSetups_;
    std::vector<QCPAxis*> axes_;
    std::vector<bool> tracking_;
    std::vector<Channel> channels_;
    std::vector<QCPGraph*> graphs_;
    // Key of the newest point: the time axis ends there.
    std::optional<double> newest_;
    std::vector<PlotPoint> envelope_;
};

}  // namespace platform
