// The stator's commands from the main window's menus and pop-ups, and the
// speed sensor window, against the simulated stator on virtual time.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "sim/stator/status_word.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/mainwindow/small_windows.h"
#include "torvexconfig/parameters/parameter_panels.h"
#include "torvexconfig/parameters/speed_sensor_window.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

using namespace torvex;
using platform::DialogButton;
namespace st = sim::stator::status;

namespace {

// Reads are "$" plus three digits plus "<ESC>", and writes carry their value before "<CR>";
// read-all begins with code 101.
constexpr const char* kReadAllStart = "$101<ESC>";  // the first code read-all asks for

struct CommandMenuTest : ::testing::Test {
    TorvexWorld world;
    // Owned by world.stators; the pointer is valid only after connect and until that vector is
    // cleared.
    sim::stator::StatorSim* stator = nullptr;
    std::unique_ptr<TorvexApplication> app;
    // Size of the stator's request log when it was last marked.
    size_t mark = 0;

    // A stator of this build on COM1, the program connected and its read-all
    // done; the status poll runs.
    void connect(const std::string& hardware = "1000001") {
        // The hardware string selects which functions the simulated stator offers, such as ranges
        // and speed sensors.
        sim::stator::Options options;
        options.hardware = hardware;
        world.stators.push_back(std::make_unique<sim::stator::StatorSim>(world.runtime, options));
        stator = world.stators.back().get();
        world.serial.attach(1, *stator);
        app = std::make_unique<TorvexApplication>(world.context());
        // The start dialog's answer is queued before start, because start runs that dialog.
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        ASSERT_TRUE(connection().ComOpen);
        world.runtime.advance(1000);
        // The mark is set after start-up, so later checks see only what the test itself causes.
        markRequests();
    }
    TForm1& form() { return app->Form1(); }
    StatorConnection& connection() { return app->connection(); }
    TFortschrittAnzeige& progress() { return app->FortschrittAnzeige(); }

    // What the stator receives from here on.
    void markRequests() { mark = stator->log().requests().size(); }
    // A copy of the requests logged after the mark; connect must have run so that stator is set.
    std::vector<std::string> sinceMark() const {
        const auto all = stator->log().requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
    }
    // The requests since the mark other than the status poll's rotation.
    std::vector<std::string> commandsSinceMark() const {
        std::vector<std::string> out;
        for (const std::string& r : sinceMark())
            if (!isPoll(r)) out.push_back(r);
        return out;
    }
    // The status poll cycles through "$100" and "$001" to "$006"; any of these may fall between
    // commands at any time.
    static bool isPoll(const std::string& r) {
        for (const char* poll : {"$100<ESC>", "$001<ESC>", "$002<ESC>", "$003<ESC>", "$004<ESC>",
                                 "$005<ESC>", "$006<ESC>"})
            if (r == poll) return true;
        return false;
    }
    // Works like std::find: returns v.size() when r is absent at or after from. For example,
    // {"a","b"} searched for "c" gives 2.
    static size_t indexOf(const std::vector<std::string>& v, const std::string& r,
                          size_t from = 0) {
        const auto it = std::find(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), r);
        return static_cast<size_t>(it - v.begin());
    }
    // The busy cursor is a QApplication override cursor, so any override present counts as busy.
    static bool busy() { return QApplication::overrideCursor() != nullptr; }
};

TEST_F(CommandMenuTest, EveryCommandItemIsEnabled) {
    connect();
    for (QAction* item : {form().Torque01, form().estSignal1, form().SetupInducticePowerSupply1,
                          form().SetupSpeedSensors1, form().SpecialRZFunction1, form().LowRange1,
                          form().HighRange1, form().Torque0, form().TestSignal1})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    // The second pop-up holds a single item, the parameter read.
    EXPECT_EQ(form().PopupMenu2->actions(), QList<QAction*>{form().ReadParameter2});
    EXPECT_EQ(form().ReadParameter2->text(), "Read Parameter");
}

TEST_F(CommandMenuTest, SetTorqueZeroFromMenuAndPopUpZeroesTheTorque) {
    connect();
    for (QAction* item : {form().Torque01, form().Torque0}) {
        // Three seconds let the load move the torque away from zero before each item is tried.
        world.runtime.advance(3000);  // the load swings away from zero
        markRequests();
        item->trigger();
        EXPECT_EQ(commandsSinceMark(), std::vector<std::string>{"$050<ESC>"});
        // The torque measured at the current time is under 4 once the zero command has run.
        EXPECT_LT(std::fabs(stator->measurements().torque(0, world.runtime.nowMs())), 4.0);
        // Sending the command restarted the status poll.
        EXPECT_TRUE(connection().Timer_status->enabled());
    }
}

TEST_F(CommandMenuTest, TestSignalTwiceSwitchesOnThenOffAndBothCaptionsFollow) {
    connect();
    EXPECT_EQ(form().estSignal1->text(), "T&est Signal on");
    form().estSignal1->trigger();
    EXPECT_EQ(commandsSinceMark(), std::vector<std::string>{"$051<ESC>"});
    EXPECT_TRUE(stator->state().testSignal);
    EXPECT_EQ(form().estSignal1->text(), "T&est Signal off");
    EXPECT_EQ(form().TestSignal1->text(), "T&est Signal off");
    // One second gives the display time to take in the test signal.
    world.runtime.advance(1000);
    // The torque shows the test signal's fraction of the rated torque.
    ASSERT_TRUE(form().monitor().iAnalogOutput1.value());
    // The monitor's value is optional and is set only once a reading arrived, so it is checked
    // before it is read.
    EXPECT_NEAR(*form().monitor().iAnalogOutput1.value(), 100.0, 0.01);

    markRequests();
    form().TestSignal1->trigger();  // the torque pop-up runs the same command
    EXPECT_EQ(commandsSinceMark(), std::vector<std::string>{"$052<ESC>"});
    EXPECT_FALSE(stator->state().testSignal);
    EXPECT_EQ(form().estSignal1->text(), "T&est Signal on");
    EXPECT_EQ(form().TestSignal1->text(), "T&est Signal on");
}

TEST_F(CommandMenuTest, CommandsResumeThePollOfTheDisplayMode) {
    connect();
    for (const bool graphOpen : {false, true}) {
        connection().Display1 = graphOpen;
        // TimerMessen is stopped first, so its state afterwards shows only what the command did.
        connection().TimerMessen->stop();
        form().Torque01->trigger();
        // Every request restarts the status poll, which idles while the graph is open.
        EXPECT_TRUE(connection().Timer_status->enabled()) << graphOpen;
        // The measuring timer restarts only while the graph is open, so its state equals
        // graphOpen.
        EXPECT_EQ(connection().TimerMessen->enabled(), graphOpen) << graphOpen;
    }
    // Display1 is put back to false after the loop.
    connection().Display1 = false;
}

struct RangeCase {
    // A pointer to a MainMenu member, applied to form() with .*, which requires TForm1 to be a
    // MainMenu or derived from it.
    QAction* MainMenu::*item;
    DialogButton answer;
    // A No answer sends nothing, yet it still shows the progress window and waits for a status
    // reply.
    const char* request;  // nullptr: nothing sent
    const char* question;
    const char* progress;
};

TEST_F(CommandMenuTest, RangeSwitchAsksThenWaitsForTheStatusAndRereadsTheOutputs) {
    connect();
    const RangeCase cases[] = {
        {&MainMenu::LowRange1, DialogButton::No, nullptr,
         "Do you want to switch into the lower torque range ?\n\n"
         "Status out = 4,9V -> channel 1 active\nAnalogue out1  = channel 1 (low range)",
         " Switch to low range (torque1) "},
        {&MainMenu::LowRange1, DialogButton::Yes, "$1120<CR>",
         "Do you want to switch into the lower torque range ?\n\n"
         "Status out = 4,9V -> channel 1 active\nAnalogue out1  = channel 1 (low range)",
         " Switch to low range (torque1) "},
        {&MainMenu::HighRange1, DialogButton::No, nullptr,
         "Do you want to switch into the higher torque range ?\n\n"
         "Status out = 0,1V -> channel 2 active\nAnalogue out1  = channel 2 (high range)",
         " Switch to high range (torque2) "},
        {&MainMenu::HighRange1, DialogButton::Yes, "$1121<CR>",
         "Do you want to switch into the higher torque range ?\n\n"
         "Status out = 0,1V -> channel 2 active\nAnalogue out1  = channel 2 (high range)",
         " Switch to high range (torque2) "},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.progress + std::string(c.request ? " yes" : " no"));
        // Clearing the dialog record lets shownOf see only this case's box.
        world.dialogs.clear();
        world.dialogs.buttonAnswers = {c.answer};
        markRequests();
        (form().*c.item)->trigger();

        const auto boxes = world.dialogs.shownOf("messageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "RZ2 Function");
        EXPECT_EQ(boxes[0].text, c.question);
        const auto sent = commandsSinceMark();
        if (c.request) {
            EXPECT_EQ(sent, std::vector<std::string>{c.request});
        } else {
            // gtest streams the message only when the check fails, so front() is called only on a
            // non-empty vector.
            EXPECT_TRUE(sent.empty()) << sent.front();
        }
        EXPECT_TRUE(progress().isVisible());
        EXPECT_EQ(progress().windowTitle().toStdString(), c.progress);
        // The progress window starts at 0 and stays up while AwaitStatusAfterCommand is set.
        EXPECT_EQ(progress().ProgressBar1->value(), 0);
        EXPECT_TRUE(busy());
        EXPECT_TRUE(connection().AwaitStatusAfterCommand);
        EXPECT_TRUE(connection().Timer_status->enabled());

        // The next status reply ends the wait, then both output sources are read.
        world.runtime.advance(400);
        EXPECT_FALSE(progress().isVisible());
        EXPECT_FALSE(busy());
        EXPECT_FALSE(connection().AwaitStatusAfterCommand);
        EXPECT_FALSE(connection().ReReadOutputAssignment);
        const auto after = sinceMark();
        // Finds the first status request after the mark; the outputs must be read right after it.
        const size_t status = indexOf(after, "$100<ESC>");
        ASSERT_LT(status, after.size());
        // Worked order: if "$100<ESC>" sits at index k, "$196<ESC>" must follow at k+1 and
        // "$197<ESC>" at k+2, with no poll between them.
        EXPECT_EQ(indexOf(after, "$196<ESC>", status), status + 1);
        EXPECT_EQ(indexOf(after, "$197<ESC>", status), status + 2);
    }
}

TEST_F(CommandMenuTest, DualRangeSwitchFollowsTheActiveRangeWithTheRealHandlers) {
    // This hardware string gives a stator with two ranges, starting in the low one, so only High
    // Range is enabled.
    connect("2011112");
    EXPECT_FALSE(form().LowRange1->isEnabled());
    ASSERT_TRUE(form().HighRange1->isEnabled());
    world.dialogs.buttonAnswers = {DialogButton::Yes};
    form().HighRange1->trigger();
    world.runtime.advance(3000);
    // The stator counts its ranges from 0, while RangeState counts from 1: activeRange 1 shows as
    // RangeState 2, and 0 shows as 1.
    EXPECT_EQ(stator->state().activeRange, 1);
    EXPECT_EQ(connection().RangeState, 2);
    EXPECT_FALSE(progress().isVisible());
    // The menu offers only the range that is not active, so the enabled items swap after each
    // switch.
    EXPECT_TRUE(form().LowRange1->isEnabled());
    EXPECT_FALSE(form().HighRange1->isEnabled());

    world.dialogs.buttonAnswers = {DialogButton::Yes};
    form().LowRange1->trigger();
    world.runtime.advance(3000);
    EXPECT_EQ(stator->state().activeRange, 0);
    EXPECT_EQ(connection().RangeState, 1);
    EXPECT_FALSE(form().LowRange1->isEnabled());
    EXPECT_TRUE(form().HighRange1->isEnabled());
}

TEST_F(CommandMenuTest, PowerSupplySetupShowsProgressUntilTheStatusReplyThenReportsIt) {
    connect();
    form().SetupInducticePowerSupply1->trigger();
    // The supply setup is a single read request, with no question asked first.
    EXPECT_EQ(commandsSinceMark(), std::vector<std::string>{"$113<ESC>"});
    EXPECT_TRUE(progress().isVisible());
    EXPECT_EQ(progress().windowTitle(), " Setup Inductive Power Supply");
    EXPECT_TRUE(busy());
    EXPECT_TRUE(connection().AwaitStatusAfterCommand);
    // Unlike a range switch, this command does not set the flag that reads the output sources
    // again.
    EXPECT_FALSE(connection().ReReadOutputAssignment);
    world.runtime.advance(400);
    EXPECT_FALSE(progress().isVisible());
    EXPECT_FALSE(busy());
    // indexOf returns size() when "$196<ESC>" is absent.
    EXPECT_EQ(indexOf(commandsSinceMark(), "$196<ESC>"), commandsSinceMark().size())
        << "only a range switch reads the outputs again";
    // The stator reports its result a few seconds later in the status word.
    world.runtime.advance(5000);
    // The stator's message sits in the status word's byte at kMessageShift; shifting and masking
    // with 0xFF takes that byte out.
    EXPECT_EQ((form().statusMonitor().StatusWord >> st::kMessageShift) & 0xFF, st::kMsgSupplyFound);
}

TEST_F(CommandMenuTest, SilentStatorLeavesTheProgressWindowUntilAStatusReplyComes) {
    connect();
    stator->faults().silent = true;
    form().SetupInducticePowerSupply1->trigger();
    // After 45 s without a reply the bar stands at kMaximum, yet the window stays; only a status
    // reply closes it.
    world.runtime.advance(45000);
    EXPECT_TRUE(progress().isVisible());
    EXPECT_EQ(progress().ProgressBar1->value(), TFortschrittAnzeige::kMaximum);
    stator->faults().silent = false;
    // Once the stator answers again, one second is enough for a status reply to end the wait.
    world.runtime.advance(1000);
    EXPECT_FALSE(progress().isVisible());
}

struct SpecialCase {
    DialogButton answer;
    const char* request;
    const char* title;
};

TEST_F(CommandMenuTest, SpecialRzFunctionSendsTheAnswerThenReadsAll) {
    connect();
    const SpecialCase cases[] = {
        {DialogButton::Yes, "$2051<CR>", "Analog output special RZ"},
        {DialogButton::No, "$2050<CR>", "Analog output"},
    };
    for (const SpecialCase& c : cases) {
        SCOPED_TRACE(c.request);
        world.dialogs.clear();
        world.dialogs.buttonAnswers = {c.answer};
        markRequests();
        form().SpecialRZFunction1->trigger();
        const auto boxes = world.dialogs.shownOf("messageBox");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Special RZ Function");
        EXPECT_EQ(boxes[0].text,
                  "Do you want to set the special RZ function ?\n\nTest in < 2V\n"
                  "Status out = 0,1V -> channel 2 active\nAnalogue out1  = channel 2 (high range)"
                  "\n\nTest in > 22V\nStatus out = 4,9V -> channel 1 active\n"
                  "Analogue out1  = channel 1 (low range)");
        const auto sent = commandsSinceMark();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), c.request);
        // at(1) requires a second request: read-all must follow the write at once, with no other
        // command between.
        EXPECT_EQ(sent.at(1), kReadAllStart);
        EXPECT_EQ(form().parameters().lbl_analogOutTitle.text(), c.title);
        // The title is checked both in the parameter model and in the label shown on the panel.
        EXPECT_EQ(form().Panels->lbl_analogOutTitle->text().toStdString(), c.title);
        // The load window is gone again once read-all is over.
        EXPECT_FALSE(app->Form_load().isVisible());
    }
}

struct SensorCase {
    int entry;
    const char* text;
    std::vector<std::string> requests;
    const char* output2;
};

TEST_F(CommandMenuTest, SpeedSensorChoiceResetsTheOutputsAndOkReadsAll) {
    connect("2000102");  // two outputs, range selectable, one range, both speed sensors
    const SensorCase cases[] = {
        {1,
         "Speed A inductive",
         {"$2041<CR>", "$1961<CR>", "$2000<CR>", "$19711<CR>", "$2010<CR>"},
         "Speed A"},
        {0,
         "Speed B mag/opt",
         {"$2040<CR>", "$1961<CR>", "$2000<CR>", "$1970<CR>", "$2010<CR>"},
         "Speed B"},
    };
    TForm_SpeedSensor& window = app->Form_SpeedSensor();
    for (const SensorCase& c : cases) {
        SCOPED_TRACE(c.text);
        form().SetupSpeedSensors1->trigger();
        ASSERT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "Speed sensor setup");
        EXPECT_EQ(window.Button1->text(), "OK");
        // A different output set-up first, so the reset shows.
        stator->parameters().set(196, 12);
        stator->parameters().set(200, 2);
        markRequests();
        // Changing the index runs the window's handler at once, just as a user's pick does; the
        // writes are sent before this line returns.
        window.ComboBox1->setCurrentIndex(c.entry);  // as the user picks it
        EXPECT_EQ(window.ComboBox1->currentText().toStdString(), c.text);
        EXPECT_EQ(commandsSinceMark(), c.requests);
        const ParameterForm& p = form().parameters();
        // The parameter form shows the reset outputs at once; only output 2 follows the chosen
        // sensor.
        EXPECT_EQ(p.ComboBox11.index(), 0);
        EXPECT_EQ(p.ComboBox12.index(), 0);
        EXPECT_EQ(p.ComboBox13.selectedText(), c.output2);
        EXPECT_EQ(p.ComboBox14.index(), 0);
        EXPECT_EQ(stator->parameters().intValue(204), c.entry);
        EXPECT_EQ(stator->parameters().intValue(196), 1);
        EXPECT_EQ(stator->parameters().intValue(200), 0);

        markRequests();
        // OK closes the window and starts read-all, which brings the sensor choice back from the
        // stator.
        window.Button1->click();
        EXPECT_FALSE(window.isVisible());
        const auto after = commandsSinceMark();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), kReadAllStart);
        EXPECT_EQ(p.speedSensorChoice.selectedText(), c.text) << "read back from the stator";
        EXPECT_FALSE(app->Form_load().isVisible());
    }
}

struct SensorAnswerCase {
    const char* hardware;
    bool silent;
    int entry;
    // sent[3] in the five writes is the one for code 197.
    const char* output2Request;  // follows the sensor the stator says it uses
    const char* shown;
};

TEST_F(CommandMenuTest, TheStatorsAnswerDecidesTheSensorAndOutputTwo) {
    const SensorAnswerCase cases[] = {
        // Speed sensor A only: the stator keeps it and says so.
        {"1000001", false, 0, "$19711<CR>", "Speed A inductive"},
        // No answer: the user's choice stands.
        {"2000102", true, 0, "$1970<CR>", "Speed B mag/opt"},
        {"2000102", true, 1, "$19711<CR>", "Speed A inductive"},
    };
    for (const SensorAnswerCase& c : cases) {
        SCOPED_TRACE(std::string(c.hardware) + (c.silent ? " silent" : ""));
        // Each case runs on a fresh program and stator; the program is released before the old
        // stators are removed.
        app.reset();
        world.stators.clear();
        connect(c.hardware);
        // The silence starts after connect, so start-up still gets its replies.
        stator->faults().silent = c.silent;
        TForm_SpeedSensor& window = app->Form_SpeedSensor();
        form().SetupSpeedSensors1->trigger();
        window.ComboBox1->setCurrentIndex(c.entry);
        const auto sent = commandsSinceMark();
        // All five writes go out even when the stator is silent.
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[3], c.output2Request);
        // "1000001" has only speed sensor A, so asking for B (entry 0) still ends with A and a
        // "$19711<CR>" write, because the stator's answer decides. When silent, the user's entry
        // stands.
        EXPECT_EQ(window.ComboBox1->currentText().toStdString(), c.shown);
    }
}

TEST_F(CommandMenuTest, ReadParameterPopUpFollowsTheRotorReadItem) {
    connect();
    // The pop-up item's enabled state mirrors the rotor read item's.
    EXPECT_EQ(form().ReadParameter2->isEnabled(), form().ReadParameter1->isEnabled());
    int reads = 0;
    // The handler is replaced with a counter, which shows that the pop-up runs the rotor read
    // item's own handler.
    form().setMenuHandler(form().ReadParameter1, [&] { ++reads; });
    EXPECT_TRUE(form().ReadParameter2->isEnabled());
    form().ReadParameter2->trigger();
    EXPECT_EQ(reads, 1);
    // These controls request a custom context menu, which lets the read pop-up appear on them.
    for (const char* name : {"RatedTorque1", "Sensitivity1P", "SerialNo"})
        EXPECT_EQ(form().Panels->control(name)->contextMenuPolicy(), Qt::CustomContextMenu) << name;
}

}  // namespace
