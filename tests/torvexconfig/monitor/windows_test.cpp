// The monitoring windows and the main window's live panel, on the simulated
// stator in virtual time.
#include "harness.h"
#include "platform/gui/instruments.h"
#include "platform/gui/radio_group.h"
#include "platform/gui/time_plot.h"
#include "sim/stator/status_word.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/monitor/diagnosis_window.h"
#include "torvexconfig/monitor/digital_display_window.h"
#include "torvexconfig/monitor/serial_graph_window.h"
#include "torvexconfig/monitor/status_window.h"
#include "torvexconfig/parameters/form_binding.h"
#include "torvexconfig/parameters/parameter_panels.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cstring>

using namespace torvex;
namespace st = sim::stator::status;

namespace {

// connect() builds the stator and the application in world. Tests that only build a TForm_MS of
// their own skip it.
struct MonitorWindowsTest : ::testing::Test {
    TorvexWorld world;
    // Points into world.stators, which owns the stator; null until connect().
    sim::stator::StatorSim* stator = nullptr;
    // Created by connect() after the stator has been attached to port 1.
    std::unique_ptr<TorvexApplication> app;

    // A stator of this build on COM1, the program connected to it and its
    // read-all done: the status poll runs.
    void connect(const std::string& hardware = "1000001", double firmware = 250) {
        // The stator joins world.stators and is attached to serial port 1 before the application
        // exists, so start() finds it there.
        sim::stator::Options options;
        options.hardware = hardware;
        options.firmware = firmware;
        world.stators.push_back(std::make_unique<sim::stator::StatorSim>(world.runtime, options));
        stator = world.stators.back().get();
        world.serial.attach(1, *stator);
        app = std::make_unique<TorvexApplication>(world.context());
        // The port choice is set up before start(), which must leave the port open.
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        ASSERT_TRUE(connection().ComOpen);
    }
    // These accessors reach into app, so they need connect() first.
    TForm1& form() { return app->Form1(); }
    StatorConnection& connection() { return app->connection(); }
    ParameterPanels& panels() { return *form().Panels; }
    // Finds a control by name in the parameter panels. qobject_cast yields null for a missing name
    // or a control of another type, and the test then fails naming the control.
    template <class W>
    W* control(const char* name) {
        auto* w = qobject_cast<W*>(panels().control(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The alarm fields show their state through the palette's Base colour, which the tests compare
    // with red and white.
    QColor background(const char* edit) {
        return control<QLineEdit>(edit)->palette().color(QPalette::Base);
    }
    // The stator's request log, with control characters spelled out as in "$053<ESC>".
    std::vector<std::string> requests() const { return stator->log().requests(); }
    // Counts exact matches over the whole log, so tests compare totals before and after or expect
    // an exact number.
    size_t countOf(const std::string& request) const {
        const auto r = requests();
        return static_cast<size_t>(std::count(r.begin(), r.end(), request));
    }
};

// --- Serial Graph ---

struct GraphCase {
    const char* hardware;
    bool torque2;  // channel 3 gets points
};
// Names the case by its build in failure output.
void PrintTo(const GraphCase& c, std::ostream* os) {
    *os << "hardware " << c.hardware;
}

struct GraphChannels : MonitorWindowsTest, ::testing::WithParamInterface<GraphCase> {};

TEST_P(GraphChannels, FastPollPlotsTorqueAndSpeedOnTheirChannels) {
    connect(GetParam().hardware);
    // Opening the graph sets Display1 and turns Timer1 off, and three seconds of the fast poll
    // follow.
    form().Serial1Click();
    TForm_MS& graph = app->Form_MS();
    EXPECT_TRUE(graph.isVisible());
    EXPECT_TRUE(connection().Display1);
    EXPECT_FALSE(connection().Timer1->enabled());
    world.runtime.advance(3000);

    platform::TimePlot& plot = *graph.iPlot2;
    // Channels 1 and 2 grow together, one torque point and one speed point per reading.
    EXPECT_GT(plot.pointCount(TForm_MS::Channel1), 10);
    EXPECT_EQ(plot.pointCount(TForm_MS::Channel2), plot.pointCount(TForm_MS::Channel1));
    // Channel 3 gets as many points only on the build with a second torque channel. Otherwise it
    // stays empty and torque 2's request is never sent.
    if (GetParam().torque2) {
        EXPECT_EQ(plot.pointCount(TForm_MS::Channel3), plot.pointCount(TForm_MS::Channel1));
    } else {
        EXPECT_EQ(plot.pointCount(TForm_MS::Channel3), 0);
        EXPECT_EQ(countOf("$003<ESC>"), 0u) << "torque 2 is never asked for";
    }
    // The time axis ends at the newest point and spans 86.4 s.
    const double newest =
        std::chrono::duration<double>(world.runtime.wallClock().time_since_epoch()).count();
    // The axis ends at the simulated wall clock to within 0.2 s and spans exactly 86.4 s.
    EXPECT_NEAR(plot.timeTo(), newest, 0.2);
    EXPECT_NEAR(plot.timeTo() - plot.timeFrom(), 86.4, 1e-6);
}

// The name generator turns each build into a name such as "hw1002002".
INSTANTIATE_TEST_SUITE_P(Builds, GraphChannels,
                         ::testing::Values(GraphCase{"1000001", false}, GraphCase{"1002002", true}),
                         [](const auto& info) { return std::string("hw") + info.param.hardware; });

TEST_F(MonitorWindowsTest, GraphHasItsAxesChannelsAndColours) {
    connect();
    form().Serial1Click();
    platform::TimePlot& plot = *app->Form_MS().iPlot2;
    EXPECT_EQ(app->Form_MS().windowTitle(), "Serial Graph");
    EXPECT_TRUE(app->Form_MS().windowFlags() & Qt::WindowStaysOnTopHint);
    struct Channel {
        int index;
        const char* title;
        QColor colour;
    };
    // Channel indexes count from 0 here, while addPoint counts torque 1 as 1 and speed as 2.
    for (const Channel& c :
         {Channel{0, "Torque 1", QColor(0, 135, 132)}, Channel{1, "Speed", QColor(79, 36, 84)},
          Channel{2, "Torque 2", QColor(231, 64, 17)}}) {
        EXPECT_EQ(plot.channelTitle(c.index), c.title);
        EXPECT_EQ(plot.channelColour(c.index), c.colour) << c.title;
    }
    EXPECT_EQ(plot.axisTitle(TForm_MS::TorqueAxis), "Nm");
    EXPECT_EQ(plot.axisTitle(TForm_MS::SpeedAxis), "rpm");
    // Each axis's labels carry the colour of its channel: torque 1's for Nm and speed's for rpm.
    EXPECT_EQ(plot.axisLabelColour(TForm_MS::TorqueAxis), QColor(0, 135, 132));
    EXPECT_EQ(plot.axisLabelColour(TForm_MS::SpeedAxis), QColor(79, 36, 84));
    // The torque axis starts exactly at -10 and reaches at least 10.
    EXPECT_DOUBLE_EQ(plot.axisMinimum(TForm_MS::TorqueAxis), -10);
    EXPECT_GE(plot.axisMaximum(TForm_MS::TorqueAxis), 10);
}

TEST_F(MonitorWindowsTest, ChannelKeepsOnlyItsLatestPoints) {
    // A bare graph window with no stator; the points go straight to addPoint.
    TForm_MS graph;
    const auto t0 = std::chrono::system_clock::now();
    const int extra = 25;
    // kPointsPerChannel + 25 points on channel 1, one millisecond apart, with i as the value.
    for (int i = 0; i < TForm_MS::kPointsPerChannel + extra; ++i)
        graph.addPoint(1, t0 + std::chrono::milliseconds(i), i);
    // Only the newest kPointsPerChannel points remain: the 25 oldest are gone, and the last value
    // is i = kPointsPerChannel + 24.
    EXPECT_EQ(graph.iPlot2->pointCount(TForm_MS::Channel1), TForm_MS::kPointsPerChannel);
    EXPECT_EQ(graph.iPlot2->lastValue(TForm_MS::Channel1), TForm_MS::kPointsPerChannel + extra - 1);
    // A value beyond the axis widens it rather than leave the line off the plot.
    graph.addPoint(2, t0 + std::chrono::seconds(40), 1500);
    EXPECT_GE(graph.iPlot2->axisMaximum(TForm_MS::SpeedAxis), 1500);
}

TEST_F(MonitorWindowsTest, TimeAxisEndsAtTheNewestPointWhateverTheClockSays) {
    TForm_MS graph;
    // A stator clock far behind the desktop's: the axis still shows the points.
    const auto past = std::chrono::system_clock::time_point(std::chrono::seconds(946684800));
    // Points at past, at past + 2 s, and then a late one at past + 1 s.
    graph.addPoint(1, past, 1.0);
    graph.addPoint(2, past + std::chrono::seconds(2), 2.0);
    graph.addPoint(1, past + std::chrono::seconds(1), 3.0);  // late: the axis stays
    // timeTo stays at the newest time, past + 2 = 946684802, and timeFrom lies 86.4 s before it;
    // the late point does not pull the axis back.
    EXPECT_DOUBLE_EQ(graph.iPlot2->timeTo(), 946684802.0);
    EXPECT_DOUBLE_EQ(graph.iPlot2->timeFrom(), 946684802.0 - 86.4);
}

TEST_F(MonitorWindowsTest, ReadingsPerSecondShowsTheLastFullSecond) {
    connect();
    form().Serial1Click();
    // 2050 ms give two full seconds of readings, so the display holds a completed count.
    world.runtime.advance(2050);
    platform::ValueDisplay& rate = *app->Form_MS().iIntegerOutput1;
    EXPECT_EQ(rate.toolTip(), "Readings / s");
    ASSERT_TRUE(rate.value());
    EXPECT_GT(*rate.value(), 0);
    // The display shows ReadingsPerSecond both as its value and as its text.
    EXPECT_EQ(*rate.value(), connection().ReadingsPerSecond);
    EXPECT_EQ(rate.text(), QString::number(connection().ReadingsPerSecond));
}

TEST_F(MonitorWindowsTest, ClosingTheGraphStopsTheFastPollAlsoWithTheDigitalDisplayOpen) {
    connect();
    form().Serial1Click();
    // With the Digital Display open as well, closing the graph must still turn the fast poll off.
    form().ShowFrequency1Click();
    EXPECT_TRUE(app->Form_AnalogS().isVisible());
    world.runtime.advance(500);
    app->Form_MS().close();
    // Closing clears Display1, stops TimerMessen and turns Timer1 back on.
    EXPECT_FALSE(connection().Display1);
    EXPECT_FALSE(connection().TimerMessen->enabled());
    EXPECT_TRUE(connection().Timer1->enabled());
    // The status rotation takes over: its requests resume, the fast poll's timer stays off.
    const size_t statusBefore = countOf("$100<ESC>");
    world.runtime.advance(2000);
    EXPECT_FALSE(connection().TimerMessen->enabled());
    EXPECT_GT(countOf("$100<ESC>"), statusBefore);
}

// --- Digital Display ---

TEST_F(MonitorWindowsTest, DigitalDisplayShowsTheFrequenciesInHertz) {
    connect("1002002");
    // The window's first display exists before the window is opened.
    ASSERT_TRUE(app->Form_AnalogS().iAnalogDisplay[0]);
    // The torque label's popup opens it.
    ASSERT_TRUE(form().PopupMenu1->actions().contains(form().ShowFrequency1));
    EXPECT_EQ(form().ShowFrequency1->text(), "Show Frequency");
    form().ShowFrequency1->trigger();
    EXPECT_TRUE(connection().Display3);
    world.runtime.advance(3000);
    TForm_AnalogS& digital = app->Form_AnalogS();
    EXPECT_EQ(digital.windowTitle(), "Digital Display");
    // Around the carrier frequency, as the stator measures it.
    constexpr double carrier = sim::stator::Measurements::kCarrierHz;
    ASSERT_TRUE(digital.iAnalogDisplay[0]->value());
    // The value must lie within 20 % of the carrier.
    EXPECT_NEAR(*digital.iAnalogDisplay[0]->value(), carrier, carrier * 0.2);
    EXPECT_TRUE(digital.iAnalogDisplay[0]->text().toDouble() > 0);
    // This build has a second torque channel, so the second display also gets a value.
    EXPECT_TRUE(digital.iAnalogDisplay[1]->value()) << "second torque channel: frequency 2";
    digital.close();
    // Closing the window clears Display3.
    EXPECT_FALSE(connection().Display3);
}

// --- main window: live values and the status word ---

TEST_F(MonitorWindowsTest, StatusPollFillsTheLiveDisplaysAndKeepsThePipeFlowing) {
    connect();
    // Shows "---" until the first reading.
    EXPECT_EQ(control<LiveDisplay>("iAnalogOutput1")->text(), "---");
    world.runtime.advance(3000);
    // After three seconds both displays show text that parses as a number.
    for (const char* name : {"iAnalogOutput1", "iAnalogOutput2"}) {
        const QString text = control<LiveDisplay>(name)->text();
        EXPECT_NE(text, "---") << name;
        bool number = false;
        text.toDouble(&number);
        EXPECT_TRUE(number) << name << " shows " << text.toStdString();
    }
    EXPECT_TRUE(panels().iPipe1->isOn());
    // A stator that stops answering stops the flow; the values stay.
    const QString torque = control<LiveDisplay>("iAnalogOutput1")->text();
    // Eight silent seconds turn the pipe off and leave the torque text as it was.
    stator->faults().silent = true;
    world.runtime.advance(8000);
    EXPECT_FALSE(panels().iPipe1->isOn());
    EXPECT_EQ(control<LiveDisplay>("iAnalogOutput1")->text(), torque);
}

struct AlarmCase {
    const char* name;
    // Bits the stator latches before the next status read.
    uint32_t alarms;
    // Fields expected red; every other field of the four must be white.
    std::vector<const char*> red;
};
void PrintTo(const AlarmCase& c, std::ostream* os) {
    *os << c.name;
}

struct AlarmFields : MonitorWindowsTest, ::testing::WithParamInterface<AlarmCase> {};

TEST_P(AlarmFields, StatusWordAlarmsColourTheirLimitFields) {
    connect();
    // The stator latches the alarms, and two seconds bring a status read that reports them.
    stator->state().latchedAlarms = GetParam().alarms;
    world.runtime.advance(2000);
    for (const char* name : {"E_AlarmMax1", "E_AlarmMin1", "Edit38", "Edit37"}) {
        // A field is red if it is named in the case's list, compared with strcmp because the names
        // are C strings.
        const bool red = std::find_if(GetParam().red.begin(), GetParam().red.end(),
                                      [&](const char* n) { return !std::strcmp(n, name); }) !=
                         GetParam().red.end();
        // An unlisted field must be white, so a field turned red by the wrong alarm also fails.
        EXPECT_EQ(background(name), red ? QColor(Qt::red) : QColor(Qt::white)) << name;
    }
}

// One field per alarm: E_AlarmMax1 for maximum torque, E_AlarmMin1 for minimum torque, Edit38 for
// maximum speed and Edit37 for minimum speed.
INSTANTIATE_TEST_SUITE_P(Words, AlarmFields,
                         ::testing::Values(AlarmCase{"none", 0, {}},
                                           AlarmCase{
                                               "maxTorque", st::kAlarmMaxTorque, {"E_AlarmMax1"}},
                                           AlarmCase{"minTorqueMaxSpeed",
                                                     st::kAlarmMinTorque | st::kAlarmMaxSpeed,
                                                     {"E_AlarmMin1", "Edit38"}},
                                           AlarmCase{"minSpeed", st::kAlarmMinSpeed, {"Edit37"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorWindowsTest, TestSignalShowsTheTorqueWhiteOnBlue) {
    connect();
    auto* torque = control<LiveDisplay>("iAnalogOutput1");
    world.runtime.advance(1500);
    // Without the test signal the torque display is white.
    EXPECT_FALSE(torque->highlighted());
    EXPECT_EQ(torque->palette().color(QPalette::Window), QColor(Qt::white));
    stator->state().testSignal = true;
    world.runtime.advance(1500);
    // With it, after the next status read, the background is blue and the text white.
    EXPECT_TRUE(torque->highlighted());
    EXPECT_EQ(torque->palette().color(QPalette::Window), QColor(Qt::blue));
    EXPECT_EQ(torque->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(MonitorWindowsTest, ShowStatusListsTheTextsOfTheWord) {
    connect();
    stator->state().testSignal = true;
    stator->state().latchedAlarms = st::kAlarmMaxTorque;
    world.runtime.advance(1500);
    EXPECT_EQ(panels().Button2->text(), "Show Status");
    panels().Button2->click();
    TForm_Status& list = app->Form_Status();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.windowTitle(), "Status information");
    const auto lines = list.lines();
    // Only the presence of these two lines is checked; the list may hold others.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Testsignal active"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Alarm max. Torque"), lines.end());
    // The same word colours the maximum torque field red.
    EXPECT_EQ(background("E_AlarmMax1"), QColor(Qt::red));
}

TEST_F(MonitorWindowsTest, ResetStatusClearsTheStatorsLatchedAlarms) {
    connect();
    stator->state().latchedAlarms = st::kAlarmMaxSpeed;
    world.runtime.advance(1500);
    ASSERT_EQ(background("Edit38"), QColor(Qt::red));
    // The button text begins with a space and is compared as it stands.
    EXPECT_EQ(panels().Button3->text(), " Reset Status");
    panels().Button3->click();
    // Exactly one reset request is sent, and 1.5 s later the next status read shows the alarm
    // gone.
    EXPECT_EQ(countOf("$053<ESC>"), 1u);
    world.runtime.advance(1500);
    EXPECT_EQ(background("Edit38"), QColor(Qt::white));
}

TEST_F(MonitorWindowsTest, DualRangeShowsTheInactiveTorqueOffAndFollowsTheRangeItems) {
    connect("2011112");
    world.runtime.advance(1500);
    // The inactive range's torque display shows "OFF", and the active one shows a reading.
    EXPECT_EQ(control<LiveDisplay>("iAnalogOutput8")->text(), "OFF");
    EXPECT_NE(control<LiveDisplay>("iAnalogOutput1")->text(), "OFF");
    EXPECT_TRUE(panels().lbl_torque1->isEnabled());
    EXPECT_FALSE(panels().control("Label43")->isEnabled());
    EXPECT_FALSE(form().LowRange1->isEnabled());
    EXPECT_TRUE(form().HighRange1->isEnabled());

    // activeRange 1 shows up as RangeState 2, and the displays and range items swap to match.
    stator->state().activeRange = 1;
    world.runtime.advance(3000);
    EXPECT_EQ(connection().RangeState, 2);
    EXPECT_EQ(control<LiveDisplay>("iAnalogOutput1")->text(), "OFF");
    EXPECT_NE(control<LiveDisplay>("iAnalogOutput8")->text(), "OFF");
    EXPECT_FALSE(panels().lbl_torque1->isEnabled());
    EXPECT_TRUE(form().LowRange1->isEnabled());
    EXPECT_FALSE(form().HighRange1->isEnabled());
}

TEST_F(MonitorWindowsTest, RangeItemsOfASingleRangeStatorStayEnabled) {
    connect("1000001");
    // The RZ2 menu is visible on a single-range build too, and both of its items stay enabled.
    EXPECT_TRUE(form().RZ2Menu->menuAction()->isVisible());
    world.runtime.advance(1500);
    EXPECT_TRUE(form().LowRange1->isEnabled());
    EXPECT_TRUE(form().HighRange1->isEnabled());
}

TEST_F(MonitorWindowsTest, CanStateAndStatusWordFieldsFollowTheLiveState) {
    connect();
    // Text set on the monitor's status reaches the panel's read-only field.
    form().monitor().status.setText("BUS OFF");
    EXPECT_EQ(panels().status->text(), "BUS OFF");
    EXPECT_TRUE(panels().status->isReadOnly());
    world.runtime.advance(1500);
    // The status word's edit carries the last reply and is never shown.
    EXPECT_TRUE(form().Status1->isHidden());
    EXPECT_EQ(form().Status1->text().toStdString(), form().monitor().Status1.text());
    EXPECT_FALSE(form().Status1->text().trimmed().isEmpty());
}

// --- Diagnosis ---

TEST_F(MonitorWindowsTest, DiagnosisShowsTheLevelsAndADoubleClickSwitchesAnAlarmOutput) {
    connect();
    // The reference is taken before the dialog runs, and the values are checked after it has
    // closed.
    TForm_diagnose& d = app->Form_diagnose();
    bool yesAsked = false;
    // The script runs while Diagnostics1Click shows the modal dialog, so everything inside happens
    // with the diagnosis open. yesAsked shows that it ran.
    world.dialogs.modalScripts["Form_diagnose"] = [&](QDialog&) {
        EXPECT_TRUE(connection().Display4);
        world.runtime.advance(4000);
        // The LED is off: a double click switches the output on ...
        ASSERT_FALSE(d.iLedRound[0]->isOn());
        d.iLedRound[0]->onDoubleClick();
        EXPECT_EQ(countOf("$3011<CR>"), 1u);
        // Four seconds later the rotation has read the output back, and the LED is on.
        world.runtime.advance(4000);
        EXPECT_TRUE(d.iLedRound[0]->isOn()) << "the LED follows the stator";
        // ... and the next one off again.
        d.iLedRound[0]->onDoubleClick();
        EXPECT_EQ(countOf("$3010<CR>"), 1u);
        world.dialogs.buttonAnswers.push_back(platform::DialogButton::Yes);
        yesAsked = true;
    };
    form().Diagnostics1Click();
    ASSERT_TRUE(yesAsked);

    EXPECT_EQ(d.windowTitle(), "Diagnosis");
    EXPECT_EQ(d.iLedRound[0]->toolTip(), "double click ON / OFF");
    ASSERT_TRUE(d.iAnalogDisplay[0]->value());
    // The readings remain after the dialog has closed, and iLedBar1 shows ten times level 1.
    EXPECT_NEAR(*d.iAnalogDisplay[0]->value(), 2.30, 0.2);  // level 1
    EXPECT_NEAR(d.iLedBar1->value(), 23.0, 2.0);            // ten times the level
    EXPECT_NEAR(d.iThermometer1->value(), 36.5, 2.0);
    ASSERT_TRUE(d.iAnalogDisplay[4]->value());
    EXPECT_NEAR(*d.iAnalogDisplay[4]->value(), 24.3, 0.5);  // supply, display 5
    // Firmware above 2 shows the internal voltages.
    EXPECT_FALSE(d.voltages->isHidden());
    ASSERT_TRUE(d.iAnalogOutput[0]->value());
    // The first internal voltage reads about 15.
    EXPECT_NEAR(*d.iAnalogOutput[0]->value(), 15.0, 0.3);

    // Closing asked whether to reset the status, and Yes did.
    const auto boxes = world.dialogs.shownOf("messageBox");
    // Exactly one question box was shown; Yes sent one reset request, and Display4 is cleared.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Alarm output changed manual");
    EXPECT_EQ(boxes[0].text, "Do you want to reset the status?");
    EXPECT_EQ(countOf("$053<ESC>"), 1u);
    EXPECT_FALSE(connection().Display4);
}

}  // namespace

namespace {

// A build, its firmware, and the parts of the diagnosis window it must show.
struct DiagnosisLayoutCase {
    const char* hardware;
    double firmware;
    bool range2;    // bar and display of level 2 shown
    bool voltages;  // "V1", "V3", "V2" shown
};
void PrintTo(const DiagnosisLayoutCase& c, std::ostream* os) {
    *os << "hardware " << c.hardware << ", firmware " << c.firmware;
}

struct DiagnosisLayout : MonitorWindowsTest, ::testing::WithParamInterface<DiagnosisLayoutCase> {};

// Visibility is checked inside the script while the dialog is open, and isVisibleTo(&d) judges
// each part relative to the dialog.
TEST_P(DiagnosisLayout, PartsFollowTheBuildAndTheFirmware) {
    const DiagnosisLayoutCase& c = GetParam();
    connect(c.hardware, c.firmware);
    TForm_diagnose& d = app->Form_diagnose();
    bool checked = false;
    world.dialogs.modalScripts["Form_diagnose"] = [&](QDialog&) {
        world.runtime.advance(4000);
        EXPECT_EQ(d.iLedBar2->isVisibleTo(&d), c.range2);
        EXPECT_EQ(d.iAnalogDisplay[2]->isVisibleTo(&d), c.range2);
        EXPECT_EQ(d.voltages->isVisibleTo(&d), c.voltages);
        // Without the voltage readings their displays never get a value.
        EXPECT_EQ(d.iAnalogOutput[2]->value().has_value(), c.voltages);
        checked = true;
    };
    form().Diagnostics1Click();
    EXPECT_TRUE(checked);
    // No LED was double-clicked, so closing asks nothing.
    EXPECT_EQ(world.dialogs.count("messageBox"), 0) << "no alarm output changed: no question";
}

// Level 2 is shown only on 1002002, and the voltages only at firmware 250, not at 150.
INSTANTIATE_TEST_SUITE_P(Builds, DiagnosisLayout,
                         ::testing::Values(DiagnosisLayoutCase{"1000001", 250, false, true},
                                           DiagnosisLayoutCase{"1002002", 250, true, true},
                                           DiagnosisLayoutCase{"1002002", 150, true, false}),
                         [](const auto& info) {
                             // The firmware is cast to int so that the name holds only digits, for
                             // example "hw1002002_fw150".
                             return std::string("hw") + info.param.hardware + "_fw" +
                                    std::to_string(static_cast<int>(info.param.firmware));
                         });

}  // namespace
