/*
 * Drives the whole application inside TorvexWorld, which provides simulated serial ports, a CAN
 * adapter, a record of dialogs with scripted answers, files and a virtual clock, and checks the
 * main window's menus, status texts, timers and windows. Each test builds a fresh
 * TorvexApplication through create(). If it needs a link, it adds a simulated stator and connects
 * by scripting the start dialog before start(). It then calls the form's handlers directly and
 * reads back the form, the StatorConnection and the dialogs the world recorded. Elapsed time is
 * read from and advanced on the world's runtime.
 */
#include "torvexconfig/mainwindow/main_window.h"
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "platform/gui/time_plot.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/candata/can_graph_window.h"
#include "torvexconfig/candata/can_setup_window.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/menu_table.h"
#include "torvexconfig/mainwindow/program.h"
#include "torvexconfig/mainwindow/small_windows.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>

using namespace torvex;

namespace {

// world is declared before app, so app is destroyed first, while the world it was built from still
// exists.
struct MainWindowTest : ::testing::Test {
    TorvexWorld world;
    std::unique_ptr<TorvexApplication> app;

    // args become the program's command-line parameters. create() may be called again after
    // app.reset() to start a second program in the same world.
    void create(std::vector<std::string> args = {}) {
        app = std::make_unique<TorvexApplication>(world.context(std::move(args)));
    }
    TForm1& form() { return app->Form1(); }
    StatorConnection& connection() { return app->connection(); }
    // Connects to the port the start dialog offers first.
    void connectSerial() {
        // The script must be in place before start(), because start() shows the start dialog and
        // takes its answer from there.
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
    }
};

}  // namespace

TEST_F(MainWindowTest, MenuTreeHasEveryItemWithItsCaption) {
    create();
    for (const MenuRow& row : mainMenuRows()) {
        // Each MenuRow holds a pointer to a QAction* member of TForm1. Reading it through the form
        // checks the row table and the built menu against each other.
        QAction* a = form().*row.member;
        ASSERT_NE(a, nullptr) << row.objectName;
        EXPECT_EQ(a->text(), row.caption);
        EXPECT_EQ(a->objectName(), row.objectName);
    }
    EXPECT_EQ(form().windowTitle(), "Q7a/Q7b Config");
    EXPECT_EQ(form().Print1->shortcut(), QKeySequence("Ctrl+P"));
    // "&Firmware Update" has its dialog now.
    EXPECT_TRUE(form().Firmwareupdate1->isEnabled());
    EXPECT_TRUE(form().Open1->isEnabled());
    // These items are enabled even though no stator is connected in this test.
    for (QAction* item : {form().LoadParameter1, form().SaveParameter1,
                          form().LoadConfigurationOKV1, form().SendAll1})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    EXPECT_LE(form().maximumWidth(), TForm1::kMaxWidth);
}

TEST_F(MainWindowTest, ComTestMenuOnlyWithCommandLineParameters) {
    create();
    EXPECT_FALSE(form().ComTestMenu->menuAction()->isVisible());
    // Destroys the first program so the second create() starts without its windows.
    app.reset();
    // A parameter makes the program ask the service password once.
    world.dialogs.textAnswers.push_back("73062");
    // The queued text answer is used up by the password prompt that this parameter triggers.
    create({"service"});
    EXPECT_TRUE(form().ComTestMenu->menuAction()->isVisible());
}

TEST_F(MainWindowTest, CanTableTextsAreSetAtCreation) {
    create();
    // Looks the edit up by its object name "Edit<n>" among the form's children.
    const auto text = [&](int n) {
        return form().findChild<QLineEdit*>(QString("Edit%1").arg(n))->text();
    };
    EXPECT_EQ(text(12), "Torque 1 Filter A");
    EXPECT_EQ(text(23), "Speed B");
    EXPECT_EQ(text(20), "0x0000");
    EXPECT_EQ(text(33), "Status");
}

TEST_F(MainWindowTest, GetSeriellStopsTimersAndRestartsOnlyTheStatusPoll) {
    // A stator on port 1 whose answer carries 4711, the value get_seriell reads back below.
    world.addStator(1, 4711);
    create();
    connectSerial();
    connection().Timer1->start();
    connection().TimerMessen->start();
    const int before = connection().RequestCounter;  // the start's read-all counted too
    double value = -1;
    int code = 0;
    // get_seriell sends the request text and writes the answer's code and value into the two
    // out-parameters.
    connection().get_seriell(readRequest(110), value, code);
    EXPECT_EQ(code, 110);
    EXPECT_EQ(value, 4711);
    // A single request stops both the slow and the fast poll, and restarts only Timer_status.
    EXPECT_FALSE(connection().Timer1->enabled());
    EXPECT_FALSE(connection().TimerMessen->enabled());
    EXPECT_TRUE(connection().Timer_status->enabled());
    EXPECT_EQ(connection().RequestCounter, before + 1);
    // Edit34 shows the last request sent.
    EXPECT_EQ(form().Edit34->text().toStdString(), readRequest(110));
}

TEST_F(MainWindowTest, NoAnswerOrNoTransportLeavesTheCallersValues) {
    // A silent stator receives requests but never answers.
    world.addStator(1, 4711).faults().silent = true;
    create();
    connectSerial();
    const int requests = connection().RequestCounter;
    double value = 1.5;
    int code = 7;
    // Without an answer, value and code keep what the caller put in, so callers must preset them.
    connection().get_seriell(readRequest(110), value, code);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(value, 1.5);

    // Closes the port, so the next call has no active transport.
    form().Close1Click();
    const int64_t before = world.runtime.nowMs();
    connection().get_seriell(readRequest(110), value, code);
    EXPECT_EQ(world.runtime.nowMs(), before) << "an inactive transport returns at once";
    // Over the unanswered call and the call on the closed port together, RequestCounter rises by
    // exactly one.
    EXPECT_EQ(connection().RequestCounter, requests + 1);
}

TEST_F(MainWindowTest, PortMenuMessages) {
    world.addStator(1, 4711);
    create();
    connectSerial();
    ASSERT_TRUE(connection().ComOpen);
    EXPECT_FALSE(form().Open1->isEnabled());
    // Opening a port that is already open only sets this status text and beeps once.
    form().Open1Click();
    EXPECT_EQ(form().statusText(), "Schnittstelle ist bereits geöffnet!");
    EXPECT_EQ(world.dialogs.count("beep"), 1);
    // The first close shuts the port and stops Timer1. A second close on the closed port gives a
    // different text.
    form().Close1Click();
    EXPECT_EQ(form().statusText(), "Schnittstelle wurde geschlossen.");
    EXPECT_FALSE(connection().Timer1->enabled());
    form().Close1Click();
    EXPECT_EQ(form().statusText(), "COM Port is closed");

    // Another program holds the port.
    auto holder = world.serial.createPort();
    // Another port in the same world takes COM1 first (default line settings, 2048-byte buffers),
    // so the program's own open must fail.
    ASSERT_TRUE(holder->open(1, platform::LineSettings{}, 2048, 2048));
    form().Open1Click();
    EXPECT_EQ(form().statusText(), "Cannot open COM Port!");
    // After a failed open, the menu stays in the closed state: Open enabled, Close disabled.
    EXPECT_FALSE(connection().ComOpen);
    EXPECT_TRUE(form().Open1->isEnabled());
    EXPECT_FALSE(form().Close1->isEnabled());
}

TEST_F(MainWindowTest, OptionsOnAClosedPortShowsTheDialogThenOpens) {
    world.addStator(1, 4711);
    create();
    // With the port closed, Options beeps, shows the COM setup dialog modally and then opens the
    // port again.
    form().Options1Click();
    const auto shown = world.dialogs.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, "beep");
    EXPECT_EQ(shown[1].kind, "modal");
    EXPECT_EQ(shown[1].caption, "FormCOMSetup");
    EXPECT_TRUE(connection().ComOpen) << "reopened with COM1, the default without conf.txt";
    EXPECT_EQ(form().statusText(), "COM Port is open");
}

TEST_F(MainWindowTest, WatchTickAdvancesProgressAndClearsStatus) {
    create();
    form().setStatusText("old");
    app->FortschrittAnzeige().showOperation(" Setup Inductive Power Supply");
    // ProgressTicks starts from zero so the bar's value depends only on the ticks in this second.
    connection().ProgressTicks = 0;
    // After 1000 ms of virtual time, WatchTick and the progress bar both read 10. The tick also
    // clears the old status text.
    world.runtime.advance(1000);
    EXPECT_EQ(connection().WatchTick, 10);
    EXPECT_EQ(app->FortschrittAnzeige().ProgressBar1->value(), 10);
    EXPECT_TRUE(form().statusText().isEmpty());
}

// Each handler goes through the world's dialogs: help shows "contents", About a modal
// "Information", Print the print dialog, and the info window's link a shell call.
TEST_F(MainWindowTest, HelpAboutAndPrintGoThroughTheDialogs) {
    create();
    form().Help1Click();
    form().About1Click();
    form().Print1Click();
    ASSERT_EQ(world.dialogs.count("help"), 1);
    EXPECT_EQ(world.dialogs.shownOf("help")[0].text, "contents");
    ASSERT_EQ(world.dialogs.count("modal"), 1);
    EXPECT_EQ(world.dialogs.shownOf("modal")[0].text, "Information");
    EXPECT_EQ(world.dialogs.count("print"), 1);
    app->Form_info().LinkClick();
    EXPECT_EQ(world.dialogs.count("shell"), 1);
}

TEST_F(MainWindowTest, ClosingReleasesPortAndAdapter) {
    world.addStator(1, 4711);
    create();
    connectSerial();
    // Opens the simulated CAN adapter at 500 kbit so the close has an adapter to release.
    world.can.init(platform::CanAdapter::kBitTiming500k, 0);
    form().close();
    EXPECT_FALSE(connection().ComOpen);
    EXPECT_FALSE(world.can.isOpen());
    EXPECT_FALSE(connection().Timer1->enabled());
    // A new port can open COM1 afterwards, which shows the program released it.
    auto port = world.serial.createPort();
    EXPECT_TRUE(port->open(1, platform::LineSettings{}, 2048, 2048));
}

TEST_F(MainWindowTest, ReleasingEnterInAnEditTakesTheFocusAway) {
    create();
    form().show();
    // The window is made active so that setFocus really gives the edit the focus.
    QApplication::setActiveWindow(&form());
    // Parented to the central widget, so the form owns and deletes the edit.
    auto* edit = new QLineEdit(form().centralWidget());
    edit->show();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
    EXPECT_FALSE(edit->hasFocus());
}

TEST_F(MainWindowTest, EveryWindowsTitleIsItsCaptionAlone) {
    configureApplication();
    // The window system appends a display name, when one is set, to every title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    create();
    const struct {
        QWidget& window;
        const char* caption;
    } windows[] = {
        {form(), "Q7a/Q7b Config"},
        {app->FormCOMSetup(), "COM Port Option"},
        {app->FormCOMSetup2(), "COM Port Option"},
        {app->Form_Start(), "TorvexConfig I/O"},
        {app->FortschrittAnzeige(), "Progress"},
        {app->Form_info(), "Information"},
        {app->Form_load(), "Start..."},
        {app->Form_CANDATA(), "CAN Graph"},
        {app->Form_setupcan(), "CAN setup"},
    };
    // Each title must equal the caption exactly, with nothing appended.
    for (const auto& w : windows) EXPECT_EQ(w.window.windowTitle(), w.caption);
}

namespace {
// What a label showed each time it was drawn, and when.
struct PaintLog : QObject {
    struct Paint {
        QString text;
        int64_t ms;
    };
    // Filters the label's events from construction on. A QObject that is destroyed is removed from
    // the filters it was installed on.
    PaintLog(QLabel& label, platform::Runtime& runtime) : label_(label), runtime_(runtime) {
        label.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Records the label's text and the virtual time at every paint, and returns false so the
        // paint still happens.
        if (event->type() == QEvent::Paint) paints.push_back({label_.text(), runtime_.nowMs()});
        return false;
    }
    QLabel& label_;
    platform::Runtime& runtime_;
    std::vector<Paint> paints;
};
}  // namespace

TEST_F(MainWindowTest, TestPortMessagesAreDrawnBeforeTheirWait) {
    world.serial.addEmptyPort(1);  // conf2.txt missing: the test port is COM1
    // The "service" parameter makes the program show the COM-test menu whose handlers are driven
    // below.
    create({"service"});
    form().show();
    // Lets the shown window process its pending events before any paint is logged.
    QCoreApplication::processEvents();
    auto* status = form().findChild<QLabel*>("StatusBar1");
    ASSERT_NE(status, nullptr);
    struct Step {
        void (TForm1::*handler)();
        const char* text;
    } steps[] = {
        {&TForm1::Open2Click, "COM-Test Port is open"},
        {&TForm1::Open2Click, "Schnittstelle ist bereits geöffnet!"},
        {&TForm1::Close2Click, "Schnittstelle wurde geschlossen."},
    };
    for (const Step& step : steps) {
        // A fresh log for each step, so paints from earlier steps don't count.
        PaintLog log(*status, world.runtime);
        const int64_t before = world.runtime.nowMs();
        (form().*step.handler)();
        // Each handler waits exactly 1000 ms of virtual time after setting its message.
        EXPECT_EQ(world.runtime.nowMs() - before, 1000);
        bool drawnBeforeWait = false;
        // The message must have been painted at the start time, that is, before the wait began
        // rather than only after it.
        for (const auto& p : log.paints) drawnBeforeWait |= p.text == step.text && p.ms == before;
        EXPECT_TRUE(drawnBeforeWait) << step.text;
    }
}

TEST_F(MainWindowTest, ClosingTheMainWindowClosesEveryOtherWindow) {
    world.addStator(1, 4711);
    create();
    connectSerial();
    app->FortschrittAnzeige().showOperation("Progress");
    // Otherwise Form_load would not be open, and closing the main window could not be shown to
    // close it too.
    app->Form_load().show();  // as a read-all in progress leaves it
    ASSERT_TRUE(app->Form_load().isVisible());
    form().close();
    // Every top-level window of the process is checked, including the progress and load windows
    // opened above.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
}

TEST_F(MainWindowTest, MeasureCanShowsTheCanGraphDecodingByTheSavedSetUp) {
    // Channel 0 decodes identifier 416 with Multiplier 0.001 and this name, so the test needs no
    // set-up dialog.
    world.writeFile("OptionCAN.ini",
                    "[Channel0]\r\nOn / Off=0\r\nIdentifier=416\r\nByte=1\r\n"
                    "Multiplier=0.001\r\nName=Torque1 FilterA / Nm\r\nY-Axis=0\r\n");
    create();
    TForm_CANDATA& can = app->Form_CANDATA();
    ASSERT_TRUE(form().CAN2->isEnabled());
    form().CAN2->trigger();
    ASSERT_TRUE(can.isVisible());
    EXPECT_TRUE(world.can.isOpen());

    platform::CanFrame frame;
    frame.id = 416;
    frame.length = 8;
    // The expected 10.0 is 0x2710 (10000) from the first two data bytes, low byte first, times
    // Multiplier 0.001.
    frame.data = {0x10, 0x27, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00};
    world.can.inject(frame);
    // 20 ms of virtual time lets the CAN window take the injected frame and plot it.
    world.runtime.advance(20);
    EXPECT_EQ(can.iPlot2->pointCount(0), 1);
    EXPECT_DOUBLE_EQ(can.iPlot2->lastValue(0), 10.0);
    EXPECT_EQ(can.iPlot2->channelTitle(0), "Torque1 FilterA / Nm");

    // Closing the main window also hides the CAN graph and closes the adapter.
    form().close();
    EXPECT_FALSE(can.isVisible());
    EXPECT_FALSE(world.can.isOpen());
}
