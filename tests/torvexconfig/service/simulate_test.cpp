// The command simulator window against the simulated stator on virtual time:
// the exact request of every button, the closing sequence, the poll resumed
// after each, and the second torque channel's buttons.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/service/simulate_window.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QGroupBox>
#include <QPushButton>

using namespace torvex;

namespace {

// stator points into world.stators, which owns it. app is created by connect. mark is the length
// of the stator's request log at the last markRequests.
struct SimulateTest : ::testing::Test {
    TorvexWorld world;
    sim::stator::StatorSim* stator = nullptr;
    std::unique_ptr<TorvexApplication> app;
    size_t mark = 0;

    // A stator of this build on COM1, the program connected and its read-all
    // done; the status poll runs.
    void connect(const std::string& hardware = "1001001") {
        // The stator is kept in world.stators, so the raw pointer stays valid across app.reset().
        // The port choice is queued before start() so that the start-up finds it.
        sim::stator::Options options;
        options.hardware = hardware;
        world.stators.push_back(std::make_unique<sim::stator::StatorSim>(world.runtime, options));
        stator = world.stators.back().get();
        world.serial.attach(1, *stator);
        app = std::make_unique<TorvexApplication>(world.context());
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        ASSERT_TRUE(connection().ComOpen);
        world.runtime.advance(1000);
    }
    TForm1& form() { return app->Form1(); }
    StatorConnection& connection() { return app->connection(); }
    TForm_Simulate& window() { return app->Form_Simulate(); }

    // Remembers how many requests the stator has logged, so that commandsSinceMark can return only
    // the later ones.
    void markRequests() { mark = stator->log().requests().size(); }
    // What the stator received since the mark, without the status poll's rotation.
    std::vector<std::string> commandsSinceMark() const {
        // Copies the whole log, skips the first mark entries, and drops each entry that isPoll
        // recognises. mark must not exceed the log's length.
        const auto all = stator->log().requests();
        std::vector<std::string> out;
        for (auto it = all.begin() + static_cast<std::ptrdiff_t>(mark); it != all.end(); ++it)
            if (!isPoll(*it)) out.push_back(*it);
        return out;
    }
    // An exact match against the seven poll requests. Anything else, including "$053<ESC>", counts
    // as a command.
    static bool isPoll(const std::string& r) {
        for (const char* poll : {"$100<ESC>", "$001<ESC>", "$002<ESC>", "$003<ESC>", "$004<ESC>",
                                 "$005<ESC>", "$006<ESC>"})
            if (r == poll) return true;
        return false;
    }
    // Opens the window through its menu item, asserting that the item is visible and enabled first
    // and that the window shows afterwards.
    void openWindow() {
        ASSERT_TRUE(form().Simulate1->isVisible());
        ASSERT_TRUE(form().Simulate1->isEnabled());
        form().Simulate1->trigger();
        ASSERT_TRUE(window().isVisible());
    }
};

// A button's object name, the title of its group box, its caption, and the one request a click
// must send.
struct ButtonCase {
    const char* name;
    const char* group;
    const char* caption;
    const char* request;  // nullptr: nothing sent
};
// Analogue A sends $333 followed by the volts, B sends $334 and C sends $335. Torque requests are
// $341 or $342 followed by a frequency, which is not always the caption's number: "Torque1 40002
// Hz" sends $34140000<CR>. The two OFF buttons send $330<ESC> and $340<ESC>.
const ButtonCase kButtons[] = {
    {"Button1", "Analogue A", "-10V", "$333-10<CR>"},
    {"Button4", "Analogue A", "-8V", "$333-8<CR>"},
    {"Button2", "Analogue A", "-6V", "$333-6<CR>"},
    {"Button5", "Analogue A", "-4V", "$333-4<CR>"},
    {"Button6", "Analogue A", "-2V", "$333-2<CR>"},
    {"Button7", "Analogue A", "0V", "$3330<CR>"},
    {"Button8", "Analogue A", "2V", "$3332<CR>"},
    {"Button9", "Analogue A", "4V", "$3334<CR>"},
    {"Button10", "Analogue A", "6V", "$3336<CR>"},
    {"Button11", "Analogue A", "8V", "$3338<CR>"},
    {"Button12", "Analogue A", "10V", "$33310<CR>"},
    {"Button13", "Analogue B", "-10V", "$334-10<CR>"},
    {"Button15", "Analogue B", "-8V", "$334-8<CR>"},
    {"Button14", "Analogue B", "-6V", "$334-6<CR>"},
    {"Button16", "Analogue B", "-4V", "$334-4<CR>"},
    {"Button17", "Analogue B", "-2V", "$334-2<CR>"},
    {"Button18", "Analogue B", "0V", "$3340<CR>"},
    {"Button19", "Analogue B", "2V", "$3342<CR>"},
    {"Button20", "Analogue B", "4V", "$3344<CR>"},
    {"Button21", "Analogue B", "6V", "$3346<CR>"},
    {"Button22", "Analogue B", "8V", "$3348<CR>"},
    {"Button23", "Analogue B", "10V", "$33410<CR>"},
    {"Button24", "Analogue C", "0V", "$3350<CR>"},
    {"Button25", "Analogue C", "1V", "$3351<CR>"},
    {"Button26", "Analogue C", "2V", "$3352<CR>"},
    {"Button27", "Analogue C", "3V", "$3353<CR>"},
    {"Button28", "Analogue C", "4V", "$3354<CR>"},
    {"Button29", "Analogue C", "5V", "$3355<CR>"},
    {"Button3", "Analogue C", "Simulation Analogue OFF", "$330<ESC>"},
    {"Button30", "Signal Path Test", "Torque1 40002 Hz", "$34140000<CR>"},
    {"Button37", "Signal Path Test", "Torque1 50003 Hz", "$34150000<CR>"},
    {"Button33", "Signal Path Test", "Torque1 60042 Hz", "$34160000<CR>"},
    {"Button38", "Signal Path Test", "Torque1 70026 Hz", "$34170000<CR>"},
    {"Button34", "Signal Path Test", "Torque1 80006 Hz", "$34180000<CR>"},
    {"Button31", "Signal Path Test", "Torque2 40000 Hz", "$34240000<CR>"},
    {"Button35", "Signal Path Test", "Torque2 60042 Hz", nullptr},
    {"Button36", "Signal Path Test", "Torque2 80000 Hz", nullptr},
    {"Button32", "Signal Path Test", "Simulation Torque OFF", "$340<ESC>"},
};

// The button count must equal the table's, so no button goes unchecked. Build 1001001 makes the
// Torque2 buttons visible. Each click must send exactly its request and nothing beyond the poll.
TEST_F(SimulateTest, EveryButtonSendsItsExactRequest) {
    connect();
    openWindow();
    EXPECT_EQ(window().windowTitle(), "Simulation");
    EXPECT_EQ(window().findChildren<QPushButton*>().size(), std::size(kButtons));
    for (const ButtonCase& c : kButtons) {
        QPushButton* b = window().button(c.name);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->text(), c.caption) << c.name;
        auto* group = qobject_cast<QGroupBox*>(b->parentWidget());
        ASSERT_TRUE(group) << c.name;
        EXPECT_EQ(group->title(), c.group) << c.name;
        ASSERT_TRUE(b->isVisible()) << c.name;
        markRequests();
        b->click();
        const std::vector<std::string> expected =
            c.request ? std::vector<std::string>{c.request} : std::vector<std::string>{};
        EXPECT_EQ(commandsSinceMark(), expected) << c.name;
    }
}

// Where a click should land in the stator's state: simVoltage[output], or simFrequency[channel]
// when output is -1, and the value that entry must then hold.
struct EffectCase {
    const char* name;
    int output;  // analog output 0..2, or -1 for torque channel `channel`
    int channel;
    double value;
};

// Example: Button15 (Analogue B, -8V) must leave simVoltage[1] at -8. Closing the window then
// clears every voltage and frequency.
TEST_F(SimulateTest, TheStatorTakesTheValuesSentAndClosingEndsBothSimulations) {
    connect();
    openWindow();
    const EffectCase cases[] = {
        {"Button1", 0, 0, -10.0},   {"Button12", 0, 0, 10.0},   {"Button15", 1, 0, -8.0},
        {"Button29", 2, 0, 5.0},    {"Button30", -1, 0, 40000}, {"Button34", -1, 0, 80000},
        {"Button31", -1, 1, 40000},
    };
    auto& state = stator->state();
    for (const EffectCase& c : cases) {
        window().button(c.name)->click();
        const auto& held = c.output >= 0 ? state.simVoltage[static_cast<size_t>(c.output)]
                                         : state.simFrequency[static_cast<size_t>(c.channel)];
        ASSERT_TRUE(held.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(*held, c.value) << c.name;
    }
    window().close();
    for (const auto& v : state.simVoltage) EXPECT_FALSE(v.has_value());
    for (const auto& f : state.simFrequency) EXPECT_FALSE(f.has_value());
}

// Closing sends analogue off, torque off and then $053<ESC>, in that order, whether or not a
// simulation ran.
TEST_F(SimulateTest, ClosingSwitchesBothSimulationsOffThenResetsTheStatus) {
    connect();
    openWindow();
    // Also when no simulation was started.
    markRequests();
    window().close();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(commandsSinceMark(),
              (std::vector<std::string>{"$330<ESC>", "$340<ESC>", "$053<ESC>"}));

    // And after one: the stator's test functions end.
    openWindow();
    window().button("Button1")->click();
    window().button("Button30")->click();
    markRequests();
    window().close();
    EXPECT_EQ(commandsSinceMark(),
              (std::vector<std::string>{"$330<ESC>", "$340<ESC>", "$053<ESC>"}));
}

// With TimerMessen stopped beforehand, a button click and a close must each re-enable
// Timer_status. TimerMessen must come back only when Display1 is true.
TEST_F(SimulateTest, ButtonsAndClosingResumeThePollOfTheDisplayMode) {
    connect();
    openWindow();
    for (const bool graphOpen : {false, true}) {
        connection().Display1 = graphOpen;
        connection().TimerMessen->stop();
        window().button("Button7")->click();
        EXPECT_TRUE(connection().Timer_status->enabled()) << graphOpen;
        EXPECT_EQ(connection().TimerMessen->enabled(), graphOpen) << graphOpen;
        connection().TimerMessen->stop();
        window().close();
        EXPECT_TRUE(connection().Timer_status->enabled()) << graphOpen;
        EXPECT_EQ(connection().TimerMessen->enabled(), graphOpen) << graphOpen;
        openWindow();
    }
    connection().Display1 = false;
}

// A hardware build string and whether it should show the Torque2 buttons.
struct ChannelCase {
    const char* hardware;
    bool torque2Shown;
};

// The app is rebuilt and reconnected for each build. With 1000001, Button31, Button35 and Button36
// are hidden; with 1001001 they are shown. Button30 is visible with both.
TEST_F(SimulateTest, Torque2ButtonsShowOnlyWithTheSecondChannel) {
    for (const ChannelCase c : {ChannelCase{"1000001", false}, ChannelCase{"1001001", true}}) {
        app.reset();
        connect(c.hardware);
        openWindow();
        for (const char* name : {"Button31", "Button35", "Button36"})
            EXPECT_EQ(window().button(name)->isVisible(), c.torque2Shown) << c.hardware << name;
        EXPECT_TRUE(window().button("Button30")->isVisible()) << c.hardware;
        window().close();
    }
}

}  // namespace
