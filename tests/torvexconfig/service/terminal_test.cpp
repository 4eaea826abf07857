// The service terminal from the main menu against the simulated stator on
// virtual time: the password, the keys and pop-up functions, the two
// continuous modes, and the closing sequence with the polling handed back.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/service/service_terminal.h"
#include "torvexconfig/service/terminal_window.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include <optional>
#include <ostream>

using namespace torvex;
using Entry = sim::stator::RequestLog::Entry;

namespace {

// The one answer that opens the terminal; the same digits followed by a blank are refused, so the
// answer is not trimmed.
constexpr const char* kPassword = "73062";
// One period of a continuous mode and a little more for the bytes to arrive.
constexpr int kPeriodMs = ServiceTerminal::kSearchPeriodMs + 100;
// A rotor tick's whole work: the period, the 20 s wait, the last key.
constexpr int kRotorTickMs = ServiceTerminal::kRotorPeriodMs + 20000 + 500;

// Each test builds a world with one simulated stator on COM1 and the application on top of it.
// `mark` is an index into that stator's log, so checks see only what arrived after `markLog()`.
struct TerminalTest : ::testing::Test {
    TorvexWorld world;
    sim::stator::StatorSim* stator = nullptr;
    std::unique_ptr<TorvexApplication> app;
    size_t mark = 0;

    // The arguments go into the context the application is built from. StartupPassword passes its
    // start-up parameter this way, and any password question is asked while the application is
    // being constructed.
    void create(std::vector<std::string> arguments = {}) {
        stator = &world.addStator(1, 4711);
        app = std::make_unique<TorvexApplication>(world.context(std::move(arguments)));
    }
    // Connected on COM1 with the read-all done; the status poll runs.
    void connect() {
        // The application is created only when missing, so StartupPassword can create it with
        // arguments first and then connect that same application.
        if (!app) create();
        // The start dialog is shown during `start()`, so the choice of the first serial port must
        // be queued before it.
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        ASSERT_TRUE(connection().ComOpen);
        world.runtime.advance(1000);
    }
    TForm1& form() { return app->Form1(); }
    StatorConnection& connection() { return app->connection(); }
    TFormTerminal& window() { return app->FormTerminal(); }
    ServiceTerminal& terminal() { return app->serviceTerminal(); }

    // The password is queued before the menu item fires because the input dialog takes its answer
    // from the queue while `trigger()` runs. The 500 ms afterwards let the opening "#" and the
    // stator's menu pass.
    void openWithPassword() {
        world.dialogs.textAnswers.push_back(kPassword);
        form().erminal1->trigger();
        ASSERT_TRUE(window().isVisible());
        world.runtime.advance(500);
    }
    // Records the log length, so the next scan starts after everything already logged.
    void markLog() { mark = stator->log().entries().size(); }
    // The single bytes the stator got since the mark (keys, not requests).
    std::vector<Entry> keysSinceMark() const {
        std::vector<Entry> out;
        const auto& all = stator->log().entries();
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].kind == sim::stator::RequestLog::Kind::Stray) out.push_back(all[i]);
        return out;
    }
    std::vector<std::string> keyTextsSinceMark() const {
        std::vector<std::string> out;
        for (const Entry& e : keysSinceMark()) out.push_back(e.raw);
        return out;
    }
    // Once the terminal has ended, the connection's Timer1 is off and exactly one poll runs,
    // chosen by the graph display. With graphOpen true, TimerMessen runs and Timer_status stays
    // off; with false it is the other way round.
    void expectPollingBack(bool graphOpen) {
        EXPECT_FALSE(connection().Timer1->enabled());
        EXPECT_EQ(connection().Timer_status->enabled(), !graphOpen);
        EXPECT_EQ(connection().TimerMessen->enabled(), graphOpen);
    }
};

// An answer of nullopt stands for the input dialog being cancelled.
struct PasswordCase {
    const char* name;
    std::optional<std::string> answer;  // nullopt: cancelled
    bool opens;
};
// Lets gtest print the case's name instead of its raw bytes.
void PrintTo(const PasswordCase& c, std::ostream* os) {
    *os << c.name;
}
const PasswordCase kPasswordCases[] = {
    {"Exact", kPassword, true},
    {"TrailingBlank", std::string(kPassword) + " ", false},
    {"Empty", "", false},
    {"Cancelled", std::nullopt, false},
};

struct TerminalPassword : TerminalTest, ::testing::WithParamInterface<PasswordCase> {};

// Whatever the answer, the password is asked exactly once, masked, and no message follows. Only
// the exact answer opens the window, sends "#" as its only key and runs the connection's Timer1
// with both polls stopped; otherwise nothing is sent and the status poll runs again.
TEST_P(TerminalPassword, OnlyTheExactPasswordOpensTheTerminal) {
    const PasswordCase& c = GetParam();
    connect();
    markLog();
    // Clears what `connect()` recorded, so `shownOf("input")` sees only the terminal's question.
    world.dialogs.clear();
    world.dialogs.textAnswers.push_back(c.answer);
    form().erminal1->trigger();
    world.runtime.advance(500);

    const auto asked = world.dialogs.shownOf("input");
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].caption, "Service terminal");
    EXPECT_EQ(asked[0].text, "Please enter password");
    EXPECT_TRUE(asked[0].masked);
    // A wrong or cancelled password is refused silently.
    EXPECT_EQ(world.dialogs.count("message") + world.dialogs.count("messageBox"), 0);
    EXPECT_EQ(window().isVisible(), c.opens);
    if (c.opens) {
        EXPECT_EQ(keyTextsSinceMark(), std::vector<std::string>{"#"});
        EXPECT_TRUE(connection().Timer1->enabled());
        EXPECT_FALSE(connection().Timer_status->enabled());
        EXPECT_FALSE(connection().TimerMessen->enabled());
    } else {
        EXPECT_TRUE(keysSinceMark().empty());
        expectPollingBack(false);
    }
}

// The case name becomes the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(Service, TerminalPassword, ::testing::ValuesIn(kPasswordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// `arguments` are the program's start-up arguments. When `unlocked` is true, the "COM-Test" menu
// shows and the terminal opens without asking.
struct StartupCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string> answer;  // at start-up, when asked
    bool unlocked;                      // "COM-Test" shown, the terminal without question
};
void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}
const StartupCase kStartupCases[] = {
    {"NoParameter", {}, std::nullopt, false},
    {"ParameterAndPassword", {"test"}, kPassword, true},
    {"ParameterWrongPassword", {"test"}, "73062 ", false},
    {"ParameterCancelled", {"test"}, std::nullopt, false},
};

struct StartupPassword : TerminalTest, ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupPassword, AParameterAsksOnceAndOnlyThePasswordUnlocks) {
    const StartupCase& c = GetParam();
    // The answer is queued before `create()` because the question is asked during construction.
    world.dialogs.textAnswers.push_back(c.answer);
    create(c.arguments);
    // A question is asked only when an argument was given, never without one.
    EXPECT_EQ(world.dialogs.count("input"), c.arguments.empty() ? 0 : 1);
    if (!c.arguments.empty()) {
        EXPECT_TRUE(world.dialogs.shownOf("input")[0].masked);
    }
    EXPECT_EQ(form().ComTestMenu->menuAction()->isVisible(), c.unlocked);
    EXPECT_EQ(form().serviceUnlocked(), c.unlocked);

    // In cases that ask nothing, the queued answer is still waiting. Clearing it keeps it from
    // answering the terminal's question later in place of kPassword.
    world.dialogs.textAnswers.clear();
    connect();
    world.dialogs.clear();
    world.dialogs.textAnswers.push_back(kPassword);
    // An unlocked start opens the terminal with no question. Otherwise it asks once and kPassword
    // opens it.
    form().erminal1->trigger();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(world.dialogs.count("input"), c.unlocked ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Service, StartupPassword, ::testing::ValuesIn(kStartupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalTest, TheOpenTerminalShowsTheStatorMenuAtItsCells) {
    connect();
    openWithPassword();
    EXPECT_EQ(window().windowTitle(), "Terminal");
    EXPECT_EQ(window().Image1->size(), QSize(640, 360));
    const TerminalPicture& picture = form().terminalPicture();
    EXPECT_GT(picture.CellWidth(), 0);
    EXPECT_GT(picture.CellHeight(), 0);
    bool menuShown = false;
    // The menu counts as shown when any drawn text run contains "Measuring values".
    for (const auto& t : picture.texts())
        if (t.text.find("Measuring values") != std::string::npos) menuShown = true;
    EXPECT_TRUE(menuShown);
}

// A key press that carries text no key code of the test keyboard makes.
void typeText(QWidget& w, const QString& text) {
    // With Key_unknown, the window can only go by the event's text. The ü (U+00FC) fits one byte
    // and goes out as 0xFC; the euro sign (U+20AC) does not fit, and nothing is sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&w, &press);
}

// An empty `sent` means the action must send no byte at all.
struct KeyCase {
    const char* name;
    std::function<void(TFormTerminal&)> act;
    std::string sent;
};

TEST_F(TerminalTest, KeysAndPopupItemsSendTheirSingleByte) {
    connect();
    openWithPassword();
    EXPECT_EQ(window().Specialinductivepowersupplysettings1->text(),
              "Special inductive power supply settings (Service Setup)");
    EXPECT_EQ(window().ResetMaxMinValues1->text(), "Reset Max/Min Values (Service Setup)");
    // Keys send their character, Enter sends a carriage return and Tab sends a tab. Shift alone
    // and the euro sign send nothing, and each pop-up item sends one fixed byte.
    const KeyCase cases[] = {
        {"TypedA", [](TFormTerminal& w) { QTest::keyClick(&w, Qt::Key_A); }, "\x61"},
        {"TypedShiftP", [](TFormTerminal& w) { QTest::keyClick(&w, 'P', Qt::ShiftModifier); }, "P"},
        {"Enter", [](TFormTerminal& w) { QTest::keyClick(&w, Qt::Key_Return); }, "\r"},
        {"Tab", [](TFormTerminal& w) { QTest::keyClick(&w, Qt::Key_Tab); }, "\t"},
        {"ShiftAlone", [](TFormTerminal& w) { QTest::keyClick(&w, Qt::Key_Shift); }, ""},
        {"LatinSmallUUmlaut", [](TFormTerminal& w) { typeText(w, QString(QChar(0xFC))); }, "\xFC"},
        {"EuroSign", [](TFormTerminal& w) { typeText(w, QString(QChar(0x20AC))); }, ""},
        {"SupplyItem", [](TFormTerminal& w) { w.Specialinductivepowersupplysettings1->trigger(); },
         "\xDC"},
        {"ResetItem", [](TFormTerminal& w) { w.ResetMaxMinValues1->trigger(); }, "M"},
    };
    for (const KeyCase& c : cases) {
        markLog();
        c.act(window());
        // 300 ms of virtual time lets the byte reach the stator's log.
        world.runtime.advance(300);
        const auto keys = keysSinceMark();
        // For actions expected to be silent, any logged key fails the case.
        if (c.sent.empty()) {
            EXPECT_TRUE(keys.empty()) << c.name;
            continue;
        }
        // Exactly one byte per action; a case that sends two or none stops the whole test here.
        ASSERT_EQ(keys.size(), 1U) << c.name;
        EXPECT_EQ(keys[0].raw, c.sent) << c.name;
    }
}

TEST_F(TerminalTest, TheTwoContinuousModesExcludeEachOther) {
    connect();
    openWithPassword();
    QAction* search = window().Dauersuchlauf;
    QAction* rotor = window().DauerReadParameter;
    // Timer1 drives the search and Timer2 the rotor read. Each menu text names what the next
    // trigger does, so a running mode reads "OFF".
    const auto expectModes = [&](bool searching, bool reading, const char* step) {
        EXPECT_EQ(terminal().Timer1->enabled(), searching) << step;
        EXPECT_EQ(terminal().Timer2->enabled(), reading) << step;
        EXPECT_EQ(search->text(), searching ? "Dauersuchlauf OFF" : "Dauersuchlauf ON") << step;
        EXPECT_EQ(rotor->text(), reading ? "Dauer ReadParameter OFF" : "Dauer ReadParameter ON")
            << step;
    };
    expectModes(false, false, "at first");
    search->trigger();
    expectModes(true, false, "search on");
    // Switching one mode on stops the other, whichever was running.
    rotor->trigger();
    expectModes(false, true, "rotor on stops the search");
    search->trigger();
    expectModes(true, false, "search on stops the rotor read");
    search->trigger();
    expectModes(false, false, "search off");
    rotor->trigger();
    rotor->trigger();
    expectModes(false, false, "rotor on and off");
}

TEST_F(TerminalTest, SearchTicksSendYAndCountFromOneEachTimeSwitchedOn) {
    connect();
    openWithPassword();
    markLog();
    window().Dauersuchlauf->trigger();
    // This is a period minus 900 ms after switching on, so no "y" may have gone out yet.
    world.runtime.advance(kPeriodMs - 1000);
    EXPECT_TRUE(keysSinceMark().empty());
    world.runtime.advance(1000);
    // The status field counts the ticks: the first shows "1".
    EXPECT_EQ(form().monitor().status.text(), "1");
    // A second period brings the second "y" and a count of "2".
    world.runtime.advance(ServiceTerminal::kSearchPeriodMs);
    EXPECT_EQ(keyTextsSinceMark(), (std::vector<std::string>{"y", "y"}));
    EXPECT_EQ(form().monitor().status.text(), "2");
    // Switching off and on again restarts the count at "1" rather than going on to 3.
    window().Dauersuchlauf->trigger();
    window().Dauersuchlauf->trigger();
    world.runtime.advance(kPeriodMs);
    EXPECT_EQ(form().monitor().status.text(), "1");
}

TEST_F(TerminalTest, RotorTicksCountOnlyTransfersThatCame) {
    connect();
    openWithPassword();
    // The serial number is set so the rotor screen's field shows that the transfer was read.
    stator->state().rotor.serialNo = 815;
    markLog();
    window().DauerReadParameter->trigger();
    world.runtime.advance(kRotorTickMs);
    auto keys = keysSinceMark();
    // One tick sends "r", waits for the transfer, then sends "n".
    ASSERT_EQ(keyTextsSinceMark(), (std::vector<std::string>{"r", "n"}));
    // 200 watch ticks; the first may come at once.
    EXPECT_GE(keys[1].atMs - keys[0].atMs,
              (ServiceTerminal::kRotorWaitTicks - 1) * StatorConnection::kWatchtimerMs);
    EXPECT_LT(keys[1].atMs - keys[0].atMs, ServiceTerminal::kRotorPeriodMs);
    // After a complete transfer, the read mode is off and one read is counted.
    EXPECT_FALSE(connection().ReadRotorMode);
    EXPECT_EQ(terminal().RotorReadCount, 1);
    EXPECT_EQ(form().monitor().status.text(), "1");
    EXPECT_EQ(form().rotorScreen().text(RotorField::SerialNo), "815");

    // No rotor: the screen says so, the count stays.
    stator->state().rotorPresent = false;
    world.runtime.advance(ServiceTerminal::kRotorPeriodMs);
    EXPECT_EQ(terminal().RotorReadCount, 1);

    // No screen at all: the flag of the earlier transfer counts nothing.
    stator->state().rotorPresent = true;
    world.runtime.advance(ServiceTerminal::kRotorPeriodMs);
    ASSERT_EQ(terminal().RotorReadCount, 2);
    // Closes the port; the next tick then has no screen to read.
    form().Close1Click();
    ASSERT_FALSE(connection().ComOpen);
    world.runtime.advance(ServiceTerminal::kRotorPeriodMs);
    EXPECT_EQ(terminal().RotorReadCount, 2);
    EXPECT_EQ(form().monitor().status.text(), "2");
}

struct ClosingCase {
    const char* name;
    bool graphOpen;
};
void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}
// `graphOpen` sets Display1, which decides which poll the closing hands back.
const ClosingCase kClosingCases[] = {{"StatusPoll", false}, {"GraphOpen", true}};

struct TerminalClosing : TerminalTest, ::testing::WithParamInterface<ClosingCase> {};

TEST_P(TerminalClosing, LeavesTheStatorsTerminalThenPollsAgain) {
    connect();
    openWithPassword();
    window().Dauersuchlauf->trigger();
    // Display1 is set while the terminal is open, so the hand-back reads it at close time.
    connection().Display1 = GetParam().graphOpen;
    markLog();
    window().close();
    // Before the poll's first tick: a request of its own restarts the status poll.
    expectPollingBack(GetParam().graphOpen);
    // Only 100 ms pass after `close()`, yet three keys arrive with waits between them. The
    // sequence's waits run on the virtual clock inside `close()` itself.
    world.runtime.advance(100);
    const auto keys = keysSinceMark();
    ASSERT_EQ(keyTextsSinceMark(), (std::vector<std::string>{"e", "e", "*"}));
    // Each "e" and the final "*" are at least kBackWaitMs apart.
    EXPECT_GE(keys[1].atMs - keys[0].atMs, ServiceTerminal::kBackWaitMs);
    EXPECT_GE(keys[2].atMs - keys[1].atMs, ServiceTerminal::kBackWaitMs);
    EXPECT_FALSE(terminal().searching());
    EXPECT_EQ(window().Dauersuchlauf->text(), "Dauersuchlauf ON");
    // The modes ended with the window: no search key any more.
    markLog();
    // A whole search period after closing brings no "y", so the search mode ended with the window.
    world.runtime.advance(kPeriodMs);
    EXPECT_TRUE(keysSinceMark().empty());
}

TEST_P(TerminalClosing, WithThePortClosedSendsNothingAndStillPolls) {
    connect();
    openWithPassword();
    form().Close1Click();
    ASSERT_FALSE(connection().ComOpen);
    connection().Display1 = GetParam().graphOpen;
    // Both polls are stopped by hand, so the check below shows that `close()` itself restarts the
    // right one.
    connection().Timer_status->stop();
    connection().TimerMessen->stop();
    markLog();
    // Comparing the clock before and after shows that no wait of the closing sequence ran.
    const int64_t before = world.runtime.nowMs();
    window().close();
    // No closing sequence and none of its waits.
    EXPECT_EQ(world.runtime.nowMs(), before);
    EXPECT_FALSE(window().isVisible());
    expectPollingBack(GetParam().graphOpen);
    world.runtime.advance(500);
    EXPECT_TRUE(keysSinceMark().empty());
}

INSTANTIATE_TEST_SUITE_P(Service, TerminalClosing, ::testing::ValuesIn(kClosingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
