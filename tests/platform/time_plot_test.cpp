/*
 * Exercises TimePlot, a widget built on QCustomPlot with three value axes and three channels,
 * through its public setters and getters and the QCustomPlot graphs and legend they drive. Points
 * go in through addPoint as clock time points and come out as seconds since the epoch, the unit of
 * timeFrom, timeTo and drawnPoints. The cases cover reduction of what is drawn, channel settings,
 * hidden channels, axis tracking and limits, time-span scrolling and zoom-to-fit, clearing, CSV
 * and PNG export, and the coalescing of a burst of points into one redraw.
 */
#include "platform/gui/time_plot.h"

#include <qcustomplot.h>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

const QColor kTorque(0, 135, 132);
const QColor kSpeed(79, 36, 84);
const QColor kTemperature(231, 64, 17);
// 2025-12-13 09:30:34 UTC
const Clock::time_point kStart{std::chrono::seconds(1765618234)};

// Turns a time point into seconds since the clock's epoch as a double, the form the plot reports
// times in.
double seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

class TimePlotTest : public ::testing::Test {
protected:
    // Channel i sits on axis i with the given point capacity, and span is the time window in
    // seconds; the fixed 800 by 400 size fixes the axis rect width the spike test's bound is taken
    // from.
    std::unique_ptr<TimePlot> makePlot(int capacity = 1000, double span = 60) {
        std::vector<TimePlot::AxisSetup> axes = {{"Torque", "Nm", -10, 20, kTorque},
                                                 {"Speed", "rpm", 0, 100, kSpeed},
                                                 {"Temperature", "°C", 0, 50, kTemperature}};
        std::vector<TimePlot::ChannelSetup> channels = {
            {"Channel 1", "Torque 1", 0, kTorque, capacity},
            {"Channel 2", "Speed", 1, kSpeed, capacity},
            {"Channel 3", "Temp", 2, kTemperature, capacity}};
        auto plot =
            std::make_unique<TimePlot>(span, "hh:mm:ss", std::move(axes), std::move(channels));
        plot->resize(800, 400);
        return plot;
    }
};

// A one-sample spike among 100000 points is in what the plot draws, at the
// time spans of the CAN window and when zoomed in on it.
class TimePlotSpike : public TimePlotTest, public ::testing::WithParamInterface<double> {};

// 100000 points 3 ms apart cover 300 s; the spike at index 99000 is 999 steps, 2.997 s, before the
// newest point, so it lies inside the window even at a 5 s span.
TEST_P(TimePlotSpike, IsDrawnAtAnySpan) {
    constexpr int kPoints = 100000;
    auto plot = makePlot(kPoints, GetParam());
    plot->show();
    const int spikeAt = kPoints - 1000;
    for (int i = 0; i < kPoints; ++i) {
        const double value = i == spikeAt ? 9.0 : (i % 7) * 0.01;
        plot->addPoint(0, kStart + std::chrono::milliseconds(3 * i), value);
    }
    plot->replotNow();
    const std::vector<PlotPoint> drawn = plot->drawnPoints(0);
    const int columns = plot->plot()->axisRect()->width();
    // What is drawn is held to two points per pixel column of the axis rect plus two, and the
    // single 9.0 must still be among them.
    EXPECT_LE(drawn.size(), static_cast<size_t>(2 * columns + 2));
    EXPECT_NE(
        std::find_if(drawn.begin(), drawn.end(), [](const PlotPoint& p) { return p.value == 9.0; }),
        drawn.end());
}

INSTANTIATE_TEST_SUITE_P(Spans, TimePlotSpike, ::testing::Values(5.0, 60.0, 300.0, 3600.0, 86400.0),
                         [](const auto& info) {
                             // Names each instance by its span in whole seconds, e.g. 86400s.
                             return std::to_string(static_cast<int>(info.param)) + "s";
                         });

TEST_F(TimePlotTest, ChannelSettingsReachTheGraph) {
    auto plot = makePlot();
    // Graph 1 belongs to channel 1, so each setter is checked both through the plot's getter and
    // on the graph itself.
    QCPGraph* graph = plot->plot()->graph(1);
    plot->setChannelTitle(1, "Drehzahl");
    plot->setChannelColour(1, Qt::blue);
    plot->setChannelAxis(1, 2);
    EXPECT_EQ(graph->name(), "Drehzahl");
    EXPECT_EQ(plot->channelTitle(1), "Drehzahl");
    EXPECT_EQ(graph->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(plot->channelColour(1), QColor(Qt::blue));
    // Axis 2 is the second right-hand axis, atRight index 1; asking for axis 3, which does not
    // exist, leaves the channel on axis 2.
    EXPECT_EQ(graph->valueAxis(), plot->plot()->axisRect()->axis(QCPAxis::atRight, 1));
    EXPECT_EQ(plot->channelAxis(1), 2);
    plot->setChannelAxis(1, 3);  // no such axis
    EXPECT_EQ(plot->channelAxis(1), 2);

    EXPECT_TRUE(plot->plot()->legend->hasItemWithPlottable(graph));
    plot->setChannelInLegend(1, false);
    EXPECT_FALSE(plot->plot()->legend->hasItemWithPlottable(graph));
    EXPECT_FALSE(plot->channelInLegend(1));
    plot->setChannelInLegend(1, true);
    EXPECT_TRUE(plot->plot()->legend->hasItemWithPlottable(graph));

    plot->setChannelVisible(1, false);
    EXPECT_FALSE(graph->visible());
    EXPECT_FALSE(plot->channelVisible(1));
}

TEST_F(TimePlotTest, HiddenChannelKeepsItsPointsButIsNotDrawnNorWidensItsAxis) {
    auto plot = makePlot();
    plot->setChannelVisible(1, false);
    // 5000 would lift the speed axis far above its 0 to 100 setup if a hidden channel widened it.
    plot->addPoint(1, kStart, 5000);
    plot->addPoint(0, kStart, 1);
    plot->replotNow();
    EXPECT_EQ(plot->pointCount(1), 1);
    EXPECT_TRUE(plot->drawnPoints(1).empty());
    EXPECT_EQ(plot->drawnPoints(0), (std::vector<PlotPoint>{{seconds(kStart), 1}}));
    EXPECT_DOUBLE_EQ(plot->axisMaximum(1), 100);
}

TEST_F(TimePlotTest, AxisTrackingAndLimits) {
    auto plot = makePlot();
    plot->addPoint(0, kStart, 25);
    // Axis 0 starts at -10 to 20; 25 lies above that, so the tracking axis raises its maximum to
    // 25.
    EXPECT_DOUBLE_EQ(plot->axisMaximum(0), 25) << "a tracking axis grows";
    EXPECT_TRUE(plot->axisTracking(0));

    plot->setAxisTracking(0, false);
    plot->setAxisMinimum(0, -5);
    EXPECT_DOUBLE_EQ(plot->axisMinimum(0), -5);
    // Moving the minimum from -10 to -5 moves the maximum with it: the span of 35 is kept, giving
    // 30.
    EXPECT_DOUBLE_EQ(plot->axisMaximum(0), 30) << "the span stays";
    plot->setAxisSpan(0, 10);
    // A span of 10 from the minimum of -5 gives a maximum of 5.
    EXPECT_DOUBLE_EQ(plot->axisMaximum(0), 5);
    plot->setAxisSpan(0, 0);
    plot->setAxisSpan(0, -3);
    EXPECT_DOUBLE_EQ(plot->axisMaximum(0), 5) << "a span that is not positive is ignored";
    plot->addPoint(0, kStart + 1s, 100);
    plot->addPoint(0, kStart + 2s, -100);
    EXPECT_DOUBLE_EQ(plot->axisMinimum(0), -5) << "no tracking, no growing";
    EXPECT_DOUBLE_EQ(plot->axisMaximum(0), 5);
}

TEST_F(TimePlotTest, TimeSpanScrollingAndZoomToFit) {
    auto plot = makePlot(1000, 60);
    plot->addPoint(0, kStart, 1);
    plot->addPoint(1, kStart + 10s, 1);
    const double newest = seconds(kStart + 10s);
    // With scrolling on, the window ends at the newest point of any channel and reaches back one
    // span.
    EXPECT_DOUBLE_EQ(plot->timeTo(), newest);
    EXPECT_DOUBLE_EQ(plot->timeFrom(), newest - 60);

    plot->setTimeSpan(5);
    EXPECT_DOUBLE_EQ(plot->timeFrom(), newest - 5);
    EXPECT_DOUBLE_EQ(plot->timeTo(), newest);

    plot->setTimeScrolling(false);
    plot->addPoint(0, kStart + 20s, 1);
    EXPECT_DOUBLE_EQ(plot->timeTo(), newest) << "the axis stays put";
    plot->setTimeScrolling(true);
    plot->addPoint(0, kStart + 21s, 1);
    EXPECT_DOUBLE_EQ(plot->timeTo(), seconds(kStart + 21s));

    // Fit to the shown channels only; the fitted length is the new span.
    plot->addPoint(2, kStart - 100s, 1);
    plot->setChannelVisible(2, false);
    // Channel 2's point 100 s earlier is hidden, so the fit runs from kStart to kStart + 21 s, and
    // those 21 s become the span; the next point at 22 s then scrolls the start on to 1 s.
    plot->zoomToFit();
    EXPECT_DOUBLE_EQ(plot->timeFrom(), seconds(kStart));
    EXPECT_DOUBLE_EQ(plot->timeTo(), seconds(kStart + 21s));
    EXPECT_DOUBLE_EQ(plot->timeSpan(), 21);
    plot->addPoint(0, kStart + 22s, 1);
    EXPECT_DOUBLE_EQ(plot->timeFrom(), seconds(kStart + 1s));
}

TEST_F(TimePlotTest, ClearDeletesThePoints) {
    auto plot = makePlot();
    for (int i = 0; i < 10; ++i) plot->addPoint(i % 3, kStart + std::chrono::seconds(i), i);
    plot->clear();
    plot->replotNow();
    for (int c = 0; c < plot->channelCount(); ++c) {
        EXPECT_EQ(plot->pointCount(c), 0);
        EXPECT_TRUE(plot->drawnPoints(c).empty());
    }
    plot->addPoint(0, kStart + 1h, 3);
    // After clear the window follows the first new point, an hour later, rather than anything from
    // before.
    EXPECT_DOUBLE_EQ(plot->timeTo(), seconds(kStart + 1h)) << "the newest point starts afresh";
}

TEST_F(TimePlotTest, VisibleDataAsCsv) {
    // A 2 s span: once the newest point is at kStart + 1 s the window starts at kStart - 1 s, so
    // the point 5 s back is left out.
    auto plot = makePlot(1000, 2);
    plot->addPoint(0, kStart - 5s, 99);  // scrolled out of the window
    plot->addPoint(0, kStart, 1.25);
    plot->addPoint(1, kStart, 300);
    plot->addPoint(2, kStart, 20);  // hidden below
    plot->addPoint(1, kStart + 500ms, 301);
    plot->addPoint(0, kStart + 1s, -0.5);
    plot->setChannelVisible(2, false);
    plot->setChannelTitle(1, "Speed A");
    // Rows are the times of the shown channels in order; a channel with no point at that time
    // leaves its cell empty, hidden channel 2 has no column, the new title heads its column and
    // each line ends in CR LF.
    EXPECT_EQ(plot->visibleCsv(QTimeZone::utc()),
              "time,Torque 1,Speed A\r\n"
              "2025-12-13 09:30:34.000,1.25,300\r\n"
              "2025-12-13 09:30:34.500,,301\r\n"
              "2025-12-13 09:30:35.000,-0.5,\r\n");

    QTemporaryDir dir;
    const QString file = dir.filePath("plot.csv");
    ASSERT_TRUE(plot->saveCsv(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file must match, byte for byte, what visibleCsv gives with its default time zone.
    EXPECT_EQ(saved.readAll().toStdString(), plot->visibleCsv());
    // A path in a directory that does not exist fails rather than creating the directory.
    EXPECT_FALSE(plot->saveCsv(dir.filePath("missing/plot.csv")));
}

TEST_F(TimePlotTest, PngOfThePlot) {
    auto plot = makePlot(1000, 10);
    for (int i = 0; i < 100; ++i)
        plot->addPoint(0, kStart + std::chrono::milliseconds(100 * i), i % 2 ? 8 : -8);
    QTemporaryDir dir;
    const QString file = dir.filePath("plot.png");
    ASSERT_TRUE(plot->savePng(file, 640, 320));
    const QImage image(file);
    ASSERT_EQ(image.size(), QSize(640, 320));
    int inColour = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inColour += image.pixelColor(x, y) == kTorque;
    EXPECT_GT(inColour, 100) << "the channel is drawn";
    // The overload without a size must fail the same way for a missing directory.
    EXPECT_FALSE(plot->savePng(dir.filePath("missing/plot.png")));
}

TEST_F(TimePlotTest, BurstOfPointsRedrawsOnce) {
    auto plot = makePlot();
    plot->show();
    QApplication::processEvents();
    // The spy starts after the show events are processed, so it counts only redraws caused by the
    // burst.
    QSignalSpy redraws(plot->plot(), &QCustomPlot::afterReplot);
    for (int i = 0; i < 1000; ++i) plot->addPoint(i % 3, kStart + std::chrono::milliseconds(i), i);
    QApplication::processEvents();
    // The burst may not be drawn yet after one round of events; if not, the single redraw has to
    // come within a second.
    EXPECT_LE(redraws.count(), 1);
    if (redraws.count() == 0) {
        EXPECT_TRUE(redraws.wait(1000)) << "the burst is drawn";
    }
    EXPECT_EQ(redraws.count(), 1);

    // Within the interval after a redraw, new points wait for the next one.
    plot->setReplotInterval(60000);
    plot->addPoint(0, kStart + 2s, 1);
    QApplication::processEvents();
    EXPECT_EQ(redraws.count(), 1);
    // Channel 0 got i = 0, 3, ..., 999 from the burst, 334 points, plus this one: 335.
    EXPECT_EQ(plot->pointCount(0), 335) << "the point is kept all the same";
}

}  // namespace
}  // namespace platform
