// "CAN Graph" as a window: frames on the simulated adapter reach the plot,
// "CAN setup"'s Apply hides a channel, the axis limit edits and the record
// captions, on virtual time.

#include "torvexconfig/candata/can_graph_window.h"
#include "torvexconfig/candata/can_setup.h"
#include "torvexconfig/parameters/parameter_form.h"

#include "harness.h"

#include "platform/gui/time_plot.h"
#include "platform/ini_file.h"

#include <qcustomplot.h>
#include <QAction>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using torvex::CanAxis;
using torvex::TForm_CANDATA;

namespace {

// Builds an eight-byte frame with each value stored least significant byte first: first goes in
// data[0..3] and second in data[4..7]. For example, -2500 is 0xFFFFF63C, so its bytes are 3C F6 FF
// FF.
platform::CanFrame frameOf(uint32_t id, int32_t first, int32_t second) {
    platform::CanFrame f;
    f.id = id;
    f.length = 8;
    for (size_t i = 0; i < 4; ++i) {
        f.data[i] = static_cast<uint8_t>(static_cast<uint32_t>(first) >> (8 * i));
        f.data[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(second) >> (8 * i));
    }
    return f;
}

class CanGraphWindowTest : public ::testing::Test {
protected:
    // Row 0 is set up before the window is made. It is switched on (choice 0), listens to
    // identifier 416, uses byte choice 1 and scales by 0.001, so a frame whose first value is
    // 10000 plots as 10.
    CanGraphWindowTest() {
        auto& torque = setup.rows[0];
        torque.OnOff.select(0);
        torque.Identifier.setText("416");
        torque.Byte.select(1);
        torque.Multiplier.setText("0.001");
        window = std::make_unique<TForm_CANDATA>(context, setup, receiveIdentifier);
    }

    // Edits are numbered from 1, so edit(1) is iEdit[0].
    QLineEdit* edit(int n) const { return window->iEdit[static_cast<size_t>(n - 1)]; }
    QCustomPlot* plot() const { return window->iPlot2->plot(); }

    TorvexWorld world;
    torvex::AppContext context = world.context();
    torvex::CanSetupForm setup;
    torvex::TextControl receiveIdentifier;
    // Held by pointer so that it is built in the constructor body, after row 0 has been filled.
    std::unique_ptr<TForm_CANDATA> window;
};

TEST_F(CanGraphWindowTest, FramesFromTheAdapterReachThePlot) {
    EXPECT_EQ(window->windowTitle(), "CAN Graph");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    window->show();
    // Showing the window is what opens the simulated adapter; closing it closes the adapter again
    // below.
    ASSERT_TRUE(world.can.isOpen()) << "showing opens the adapter";
    world.can.inject(frameOf(416, 10000, 0));
    world.can.inject(frameOf(416, -2500, 0));
    // 20 ms of virtual time lets the window take both frames. With the 0.001 scale, 10000 and
    // -2500 give 10 and -2.5, and -2.5 is the last point. Channel 1 has no row set up, so it gets
    // no points.
    world.runtime.advance(20);
    EXPECT_EQ(window->iPlot2->pointCount(0), 2);
    EXPECT_DOUBLE_EQ(window->iPlot2->lastValue(0), -2.5);
    EXPECT_EQ(window->iPlot2->pointCount(1), 0);
    // After a full second of virtual time, the status line reports the two frames as 2 frames/s.
    world.runtime.advance(1000);
    EXPECT_TRUE(window->StatusLine->text().startsWith("Data rate: 2 frames/s"))
        << window->StatusLine->text().toStdString();

    window->close();
    EXPECT_FALSE(world.can.isOpen()) << "closing closes the adapter";
}

TEST_F(CanGraphWindowTest, ApplyHidesAChannelAndLeavesItOutOfTheLegend) {
    // Channel 5 gets a title, an axis, the colour 0xFF0000 and a visibility flag. A hidden channel
    // is also left out of the legend, and the speed axis is the plot's yAxis2.
    window->applyPlotChannel(5,
                             {"Speed B / rpm", static_cast<int>(CanAxis::Speed), 0xFF0000, false});
    QCPGraph* graph = plot()->graph(5);
    EXPECT_FALSE(graph->visible());
    EXPECT_FALSE(plot()->legend->hasItemWithPlottable(graph));
    EXPECT_EQ(graph->name(), "Speed B / rpm");
    EXPECT_EQ(graph->pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(graph->valueAxis(), plot()->yAxis2);

    // Switching the same graph on puts it back in the legend. The temperature axis is the second
    // axis on the right, and it is titled with the unit that follows the slash in the name.
    window->applyPlotChannel(
        5, {"Temperature / \u00b0C", static_cast<int>(CanAxis::Temperature), 0x0000FF, true});
    EXPECT_TRUE(graph->visible());
    EXPECT_TRUE(plot()->legend->hasItemWithPlottable(graph));
    EXPECT_EQ(graph->valueAxis(), plot()->axisRect()->axis(QCPAxis::atRight, 1));
    EXPECT_EQ(window->iPlot2->axisTitle(2), "\u00b0C");
}

// "CAN setup" itself as the window's set-up: its file read at start gives
// the plot its channels and limits, its "Apply" with row 5 "OFF" hides
// channel 5.
TEST_F(CanGraphWindowTest, CanSetupDrivesThePlot) {
    // Row 5 reads "On / Off=0", which is ON, and Y-Axis=1, the speed axis, so it lands on yAxis2.
    // The RPM limits fill edits 4 (minimum) and 3 (maximum) and set that axis's range.
    world.writeFile("OptionCAN.ini",
                    "[Channel5]\r\nOn / Off=0\r\nName=Speed A / rpm\r\nY-Axis=1\r\n"
                    "[RPM-Axis]\r\nYmin=500\r\nYmax=2500\r\n");
    torvex::ParameterForm parameters;
    // The window itself is handed to CanSetup as its graph, so FormCreate and Apply act on the
    // real plot.
    torvex::CanSetup canSetup(setup, parameters, *window, world.dir.path().toStdString());
    canSetup.FormCreate();
    QCPGraph* graph = plot()->graph(5);
    EXPECT_TRUE(graph->visible());
    EXPECT_EQ(graph->name(), "Speed A / rpm");
    EXPECT_EQ(graph->valueAxis(), plot()->yAxis2);
    EXPECT_EQ(edit(4)->text(), "500");
    EXPECT_EQ(edit(3)->text(), "2500");
    EXPECT_DOUBLE_EQ(plot()->yAxis2->range().lower, 500);
    EXPECT_DOUBLE_EQ(plot()->yAxis2->range().upper, 2500);

    // Choice 1 is OFF, so Apply hides channel 5 and drops it from the legend.
    setup.rows[5].OnOff.select(1);
    canSetup.BitBtn1Click();
    EXPECT_FALSE(graph->visible());
    EXPECT_FALSE(plot()->legend->hasItemWithPlottable(graph));
}

TEST_F(CanGraphWindowTest, AxisLimitEdits) {
    struct Case {
        // In each pair the minimum is the higher edit number: 2/1 is temperature, 4/3 is speed and
        // 6/5 is torque.
        int minimumEdit, maximumEdit;
        QString minimum, maximum;
        std::string message;  // empty: accepted
        QCPAxis* axis;
        const char* section;
    };
    // The cases run in order on one file. The rejected torque pair writes no Nm-Axis section, and
    // the accepted pair after it writes Ymax=30. Equal limits (10 and 10) are rejected like a
    // lower maximum, with a different wording from the temperature pair.
    const Case cases[] = {
        {2, 1, "100", "50", "Y Max must be higher than Y Min",
         plot()->axisRect()->axis(QCPAxis::atRight, 1), "Temp-Axis"},
        {4, 3, "10", "10", "Y Max must be greater than Y Min", plot()->yAxis2, "RPM-Axis"},
        {6, 5, "5", "-5", "Y Max must be greater than Y Min", plot()->yAxis, "Nm-Axis"},
        {6, 5, "-20", "30", "", plot()->yAxis, "Nm-Axis"},
    };
    // Until limits are entered, the torque axis follows the data.
    EXPECT_TRUE(window->iPlot2->axisTracking(static_cast<int>(CanAxis::Torque)))
        << "until the user sets limits";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        world.dialogs.clear();
        edit(c.minimumEdit)->setText(c.minimum);
        edit(c.maximumEdit)->setText(c.maximum);
        // Finishing the maximum edit is what checks the pair. The minimum is applied to the axis
        // even when the pair is rejected.
        emit edit(c.maximumEdit)->editingFinished();
        EXPECT_DOUBLE_EQ(c.axis->range().lower, c.minimum.toDouble()) << "the minimum applies";
        // The file is read back after each case, so a rejected pair must leave its section out
        // entirely.
        platform::IniFile ini(world.dir.filePath("OptionCAN.ini").toStdString());
        if (c.message.empty()) {
            EXPECT_EQ(world.dialogs.count("message"), 0);
            EXPECT_DOUBLE_EQ(c.axis->range().upper, c.maximum.toDouble());
            EXPECT_EQ(ini.readString(c.section, "Ymax", "?"), c.maximum.toStdString());
        } else {
            ASSERT_EQ(world.dialogs.count("message"), 1);
            EXPECT_EQ(world.dialogs.shownOf("message")[0].text, c.message);
            EXPECT_FALSE(ini.sectionExists(c.section));
        }
    }
    // A fixed torque axis keeps its limits when a value lies beyond them.
    window->show();
    // 500000 × 0.001 gives 500, far above the accepted maximum of 30. The point is still plotted,
    // but the range stays at 30 and tracking stays off.
    world.can.inject(frameOf(416, 500000, 0));  // 500 Nm
    world.runtime.advance(20);
    EXPECT_EQ(window->iPlot2->pointCount(0), 1);
    EXPECT_DOUBLE_EQ(plot()->yAxis->range().upper, 30);
    EXPECT_FALSE(window->iPlot2->axisTracking(static_cast<int>(CanAxis::Torque)));
}

TEST_F(CanGraphWindowTest, RecordCaptionsAndClosingEndsTheRecording) {
    window->show();
    // The queued file answer stands in for the save dialog, so clicking Record starts writing to
    // run.ltt at once.
    world.dialogs.fileAnswers.push_back(world.dir.filePath("run.ltt").toStdString());
    window->Button3->click();
    // The button and the menu item both switch to "Stop" while recording.
    EXPECT_EQ(window->Button3->text(), "Stop");
    EXPECT_EQ(window->Save1->text(), "Stop");
    EXPECT_TRUE(window->engine().recording());
    world.runtime.advance(1100);
    // After 1.1 s of recording, the seven-segment clock shows eight digits.
    EXPECT_EQ(window->iSevenSegmentClock1->digitCount(), 8);

    // Closing stops the recording and restores both captions. The file then begins with the "time"
    // column of the header and ends on a complete CRLF line.
    window->close();
    EXPECT_FALSE(window->engine().recording());
    EXPECT_EQ(window->Button3->text(), "Record");
    EXPECT_EQ(window->Save1->text(), "Save Start");
    const std::string text = world.readFile("run.ltt");
    EXPECT_EQ(text.substr(0, 5), "time\t");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// The adapter goes while recording: the status line says so, the captions
// are back to "Record" and the file is complete.
TEST_F(CanGraphWindowTest, VanishedAdapterShowsInTheWindow) {
    // Choice 5 records every 500 ms, so 600 ms gives exactly one data line before the adapter
    // vanishes.
    setup.ComboBox1.select(5);  // every 500 ms
    window->show();
    world.dialogs.fileAnswers.push_back(world.dir.filePath("gone.ltt").toStdString());
    window->Button3->click();
    world.runtime.advance(600);
    world.can.vanish();
    // Within 20 ms the window notices the loss: it ends the recording, says so in the status line
    // and resets the caption.
    world.runtime.advance(20);
    EXPECT_TRUE(window->StatusLine->text().endsWith("CAN adapter lost"))
        << window->StatusLine->text().toStdString();
    EXPECT_EQ(window->Button3->text(), "Record");
    EXPECT_FALSE(window->engine().recording());
    const std::string text = world.readFile("gone.ltt");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Three line ends are expected: the header, the line at 500 ms, and a last line of values
    // written when the recording stops.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "header, 500 ms, the last values";
}

TEST_F(CanGraphWindowTest, TimeWindowItemShowsTheSampleRate) {
    QAction* item = window->findChild<QAction*>("N24h1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "24h");
    // Triggering the 24h item sets a span of 86400 s. It shows one message giving the maximum
    // rate, 1 sample/s, and the current rate, 0 because no frames have come.
    item->trigger();
    ASSERT_EQ(world.dialogs.count("message"), 1);
    EXPECT_EQ(world.dialogs.shownOf("message")[0].text,
              "Maximum sample rate =      1 Samples / s\nCurrent data rate  =      0 Samples / s");
    EXPECT_DOUBLE_EQ(window->iPlot2->timeSpan(), 86400);
    const QCPRange shown = plot()->xAxis->range();
    // The visible x range follows the new span up to rounding.
    EXPECT_NEAR(shown.size(), 86400, 1e-3);
}

}  // namespace

namespace {

// The visible plot as a picture and its points as CSV: a row per time, the
// values under their channels.
TEST_F(CanGraphWindowTest, ExportWritesPngAndCsv) {
    // Channel 0 keeps row 0's 0.001 scale, so the first frame's 1500 plots as 1.5. Its title
    // contains a comma, which the CSV must quote.
    window->applyPlotChannel(0, {"Torque, A", 0, 0x008784, true});
    window->show();
    world.can.inject(frameOf(416, 1500, 0));
    world.runtime.advance(10);
    // Row 1 is set up only after the first frame. With byte choice 0 and multiplier 1 it takes the
    // frame's second value, so the next frame gives -0.25 on channel 0 and 7 on channel 1 at one
    // time.
    setup.rows[1].OnOff.select(0);
    setup.rows[1].Identifier.setText("416");
    setup.rows[1].Byte.select(0);
    setup.rows[1].Multiplier.setText("1");
    world.can.inject(frameOf(416, -250, 7));
    world.runtime.advance(10);

    const std::string png = world.dir.filePath("plot.png").toStdString();
    world.dialogs.fileAnswers.push_back(png);
    window->ExportPng1->trigger();
    // The PNG has the plot widget's width, and no error message is shown.
    EXPECT_EQ(QImage(QString::fromStdString(png)).width(), window->iPlot2->plot()->width());
    EXPECT_EQ(world.dialogs.count("message"), 0);

    world.dialogs.fileAnswers.push_back(world.dir.filePath("plot.csv").toStdString());
    window->ExportCsv1->trigger();
    const std::string csv = world.readFile("plot.csv");
    const size_t headerEnd = csv.find("\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    // The title with a comma is quoted. Unnamed channels are numbered from 1, so index 1 is
    // "Channel 2".
    EXPECT_EQ(csv.substr(0, 42), "time,\"Torque, A\",Channel 2,Channel 3,Chann");
    std::vector<std::string> rows;
    // Splits the text after the header into lines at each CRLF; a trailing piece without CRLF is
    // not counted.
    for (size_t at = headerEnd + 2, end; (end = csv.find("\r\n", at)) != std::string::npos;
         at = end + 2)
        rows.push_back(csv.substr(at, end - at));
    // The second frame fed both channels at one time: one row.
    ASSERT_EQ(rows.size(), 2u);
    // Each row has a 23-character time stamp and then one field per channel. Row 0 holds 1.5 and
    // leaves channel 1 empty. In both rows the final 14 commas leave the remaining 14 channels
    // empty.
    const std::string emptyRest(14, ',');
    EXPECT_EQ(rows[0].substr(23), ",1.5," + emptyRest);
    EXPECT_EQ(rows[1].substr(23), ",-0.25,7" + emptyRest);
    // A '-' as the fifth character shows that the time stamp starts with a four-digit year.
    EXPECT_EQ(rows[0][4], '-') << "ISO-like date first: " << rows[0];
    EXPECT_EQ(world.dialogs.count("message"), 0);
}

}  // namespace
