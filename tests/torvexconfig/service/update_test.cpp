// "&Firmware Update" from the main window against the simulated stator on
// virtual time: the port is closed and polling stopped while the dialog is
// up, the exact batch file and command, and the port back afterwards.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "recording_starter.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/service/update_dialog.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace torvex;

namespace {

// The RecordingStarter keeps each start as a program and its arguments instead of running it. The
// program directory lies in the world's scratch directory.
struct UpdateTest : ::testing::Test {
    TorvexWorld world;
    RecordingStarter starter;
    std::string programDir = world.dir.filePath("program").toStdString();
    sim::stator::StatorSim* stator = nullptr;
    std::unique_ptr<TorvexApplication> app;

    std::string batchPath() const { return programDir + "/flash/flashokv.bat"; }
    std::string programmer() const { return programDir + "/flash/chipwright"; }
    // The batch file's text for what follows the quoted programmer.
    std::string batchFor(const std::string& arguments) const {
        std::string text = "\"";
        text += programmer();
        text += "\" ";
        text += arguments;
        text += '\n';
        return text;
    }

    // The only stator on COM comNumber, chosen in the start dialog; read-all
    // done and the status poll running.
    void connect(int comNumber) {
        // Puts an empty, owner-executable file where the programmer is expected. Nothing runs it,
        // because starts only reach the recorder.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(programDir + "/flash")));
        QFile programmerFile(QString::fromStdString(programmer()));
        ASSERT_TRUE(programmerFile.open(QIODevice::WriteOnly));
        programmerFile.setPermissions(programmerFile.permissions() | QFile::ExeOwner);
        // The only stator, on the COM number under test.
        stator = &world.addStator(comNumber, 4711);
        AppContext context = world.context();
        context.programDir = programDir;
        // Every start the dialog makes goes to the recorder.
        context.processes = &starter;
        app = std::make_unique<TorvexApplication>(context);
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        ASSERT_TRUE(connection().ComOpen);
        // One second of virtual time lets the read-all finish and the status poll start.
        world.runtime.advance(1000);
    }
    StatorConnection& connection() { return app->connection(); }
    TForm1& form() { return app->Form1(); }

    // What the stator heard and what ran while the dialog was up.
    struct WhileShown {
        bool portOpen = true;
        bool statusPolling = true;
        bool fastPolling = true;
        size_t requestsHeard = 0;
    };
    // Opens the dialog from the menu; script runs in it, then a second of
    // virtual time passes before it is closed as its title-bar button would.
    WhileShown runUpdate(const std::function<void(TFormUpdate&)>& script) {
        WhileShown seen;
        world.dialogs.modalScripts["FormUpdate"] = [&](QDialog& d) {
            auto& update = static_cast<TFormUpdate&>(d);
            // The state is taken on entry, before the script touches the dialog.
            seen.portOpen = connection().ComOpen;
            seen.statusPolling = connection().Timer_status->enabled();
            seen.fastPolling = connection().TimerMessen->enabled();
            const size_t before = stator->log().requests().size();
            script(update);
            // A second passes with the dialog still up; any request counted here means polling
            // went on during the update.
            world.runtime.advance(1000);
            seen.requestsHeard = stator->log().requests().size() - before;
        };
        // A disabled item would not open the dialog, and every later check would be empty.
        EXPECT_TRUE(form().Firmwareupdate1->isEnabled());
        form().Firmwareupdate1->trigger();
        return seen;
    }
    std::string batchText() const {
        QFile f(QString::fromStdString(batchPath()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }
};

// `arguments` is what the batch line must hold after the quoted programmer. It begins with the COM
// number itself, e.g. comNumber 3 gives "3 -D8 ...".
struct HandOverCase {
    const char* name;
    int comNumber;  // the stator's port; PortNumber is one less
    const char* file;
    const char* arguments;  // after the quoted programmer
};
void PrintTo(const HandOverCase& c, std::ostream* os) {
    *os << c.name;
}

class HandOver : public UpdateTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOver, ClosesThePortStartsTheProgrammerAndReopens) {
    const HandOverCase& c = GetParam();
    connect(c.comNumber);
    const WhileShown seen = runUpdate([&](TFormUpdate& update) {
        update.Edit1->setText(QString::fromUtf8(c.file));
        // Button2 is "Start"; Edit1 holds the path it uses.
        update.Button2->click();
    });
    // While shown, the port is closed, both polls are stopped and the stator hears nothing.
    EXPECT_FALSE(seen.portOpen);
    EXPECT_FALSE(seen.statusPolling);
    EXPECT_FALSE(seen.fastPolling);
    EXPECT_EQ(seen.requestsHeard, 0u);

    // The user is told where the batch file goes; nothing else is shown.
    ASSERT_EQ(world.dialogs.count("message"), 1);
    EXPECT_EQ(world.dialogs.shownOf("message")[0].text, batchPath());
    EXPECT_EQ(world.dialogs.count("messageBox"), 0);
    // The batch file holds exactly one line for the chosen file.
    EXPECT_EQ(batchText(), batchFor(c.arguments));
    const std::vector<RecordingStarter::Start> expected = {{"/bin/sh", {batchPath()}}};
    // The batch is run through /bin/sh with its path as the only argument, and exactly once.
    EXPECT_EQ(starter.started, expected);

    // Back with the port open and the status poll asking the stator again.
    EXPECT_TRUE(connection().ComOpen);
    EXPECT_TRUE(connection().Timer_status->enabled());
    const size_t before = stator->log().requests().size();
    world.runtime.advance(1000);
    EXPECT_GT(stator->log().requests().size(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, HandOver,
    ::testing::Values(
        HandOverCase{"PortNumber0", 1, "/home/op/stator.mhx", "1 -D8 \"/home/op/stator.mhx\""},
        HandOverCase{"PortNumber2", 3, "/home/op/stator.mhx", "3 -D8 \"/home/op/stator.mhx\""},
        HandOverCase{"PathWithBlanks", 1, "/home/op/Firmware Files/stator v2.mhx",
                     "1 -D8 \"/home/op/Firmware Files/stator v2.mhx\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    const char* file;
    // `named` is the wording that the message box must use for the refused character.
    const char* named;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusal : public UpdateTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused path gives one "Stator update" box naming both the character and the path. It writes
// no batch file, starts nothing, and leaves the port open once the dialog is gone.
TEST_P(Refusal, ShowsWhyAndStartsNothing) {
    const RefusalCase& c = GetParam();
    connect(1);
    runUpdate([&](TFormUpdate& update) {
        update.Edit1->setText(QString::fromUtf8(c.file));
        update.Button2->click();
        // After a refusal the dialog stays up, so another path can be chosen.
        EXPECT_TRUE(update.isVisible());
    });
    const auto boxes = world.dialogs.shownOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Stator update");
    EXPECT_NE(boxes[0].text.find(c.named), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(c.file), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(starter.started.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(batchPath())));
    EXPECT_TRUE(connection().ComOpen);
}

// Each path holds one of the four characters that keep a special meaning inside a double-quoted
// shell word.
INSTANTIATE_TEST_SUITE_P(Characters, Refusal,
                         ::testing::Values(RefusalCase{"DoubleQuote", "/u/a\"b.mhx",
                                                       "double quote"},
                                           RefusalCase{"Dollar", "/u/$(reboot).mhx", "dollar sign"},
                                           RefusalCase{"Backquote", "/u/`reboot`.mhx", "backquote"},
                                           RefusalCase{"Backslash", "/u/a\\b.mhx", "backslash"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuitCase {
    const char* name;
    bool serialGraphOpen;
};
void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class QuitWithoutStart : public UpdateTest, public ::testing::WithParamInterface<QuitCase> {};

// Quit closes the dialog without any start or message, reopens the port and restarts the poll of
// the current display mode.
TEST_P(QuitWithoutStart, ReopensAndRestartsThePollOfTheDisplayMode) {
    connect(1);
    // Display1 is set before the dialog opens, and the reopening follows it: the graph gets
    // TimerMessen, otherwise Timer_status runs.
    connection().Display1 = GetParam().serialGraphOpen;
    bool closedByQuit = false;
    runUpdate([&](TFormUpdate& update) {
        update.Quit->click();
        closedByQuit = !update.isVisible();
    });
    EXPECT_TRUE(closedByQuit);
    EXPECT_TRUE(starter.started.empty());
    EXPECT_EQ(world.dialogs.count("message"), 0);
    EXPECT_TRUE(connection().ComOpen);
    EXPECT_EQ(connection().TimerMessen->enabled(), GetParam().serialGraphOpen);
    EXPECT_EQ(connection().Timer_status->enabled(), !GetParam().serialGraphOpen);
    connection().Display1 = false;
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, QuitWithoutStart,
                         ::testing::Values(QuitCase{"StatusPoll", false},
                                           QuitCase{"SerialGraph", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateTest, StartWithoutFileShowsThePathAndDoesNothingElse) {
    connect(1);
    // Start with an empty path still shows where the batch file would go, but writes and starts
    // nothing.
    runUpdate([](TFormUpdate& update) { update.Button2->click(); });
    ASSERT_EQ(world.dialogs.count("message"), 1);
    EXPECT_EQ(world.dialogs.shownOf("message")[0].text, batchPath());
    EXPECT_TRUE(starter.started.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(batchPath())));
}

TEST_F(UpdateTest, StartTwiceRewritesTheFileAndStartsTwice) {
    connect(1);
    runUpdate([](TFormUpdate& update) {
        update.Edit1->setText("/u/first.mhx");
        update.Button2->click();
        update.Edit1->setText("/u/second.mhx");
        update.Button2->click();
    });
    // The second Start replaces the batch text rather than adding a line, and each click makes its
    // own start.
    EXPECT_EQ(batchText(), batchFor("1 -D8 \"/u/second.mhx\""));
    EXPECT_EQ(starter.started.size(), 2u);
}

TEST_F(UpdateTest, SelectingAFileFillsThePathAndCancelKeepsIt) {
    connect(1);
    // File answers are used in order: a chosen path first, then a cancelled dialog.
    world.dialogs.fileAnswers = {"/home/op/Firmware/stator.mhx", std::nullopt};
    std::vector<std::string> texts;
    runUpdate([&](TFormUpdate& update) {
        update.Button1->click();
        texts.push_back(update.Edit1->text().toStdString());
        update.Button1->click();
        texts.push_back(update.Edit1->text().toStdString());
    });
    // The cancelled second choice leaves the first path in Edit1.
    const std::vector<std::string> expected = {"/home/op/Firmware/stator.mhx",
                                               "/home/op/Firmware/stator.mhx"};
    EXPECT_EQ(texts, expected);
    const auto opened = world.dialogs.shownOf("open");
    ASSERT_EQ(opened.size(), 2u);
    // The open dialog offers only .mhx files.
    EXPECT_EQ(opened[0].text, "Update files (*.mhx)");
}

TEST_F(UpdateTest, DialogShowsItsCaptionButtonsAndInstructions) {
    connect(1);
    TFormUpdate& update = app->FormUpdate();
    EXPECT_EQ(update.windowTitle(), "Stator update");
    EXPECT_TRUE(update.Edit1->text().isEmpty());
    EXPECT_EQ(update.Button1->text(), "Select update file");
    EXPECT_EQ(update.Button2->text(), "Start");
    EXPECT_EQ(update.Quit->text(), "Quit");
    const QStringList lines = update.Memo1->toPlainText().split('\n');
    // Ten fixed lines, two of them empty, and an eleventh that only has to mention firmware.
    ASSERT_EQ(lines.size(), 11);
    const char* const fixed[] = {"Update steps:",
                                 "1. Connect the stator to the serial interface",
                                 "2. Select the update file",
                                 "3. Turn off the stator",
                                 "4. Press start",
                                 "5. The flash program will be displayed",
                                 "6. Turn on the stator within the next 3 seconds",
                                 "",
                                 "DO NOT DISCONNECT THE STATOR DURING THE UPDATE PROCESS.",
                                 ""};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i], fixed[i]) << "line " << i;
    EXPECT_TRUE(lines[10].contains("firmware")) << lines[10].toStdString();
}

}  // namespace
