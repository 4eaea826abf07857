/*
 * Runs the application's start-up with a RecordingDevice attached as COM1, scripting the start
 * dialog's choice before start(). Checks what bytes reach the device and when, the port and poll
 * timer state, and which dialogs are shown in what order. Serial start opens the port, sends the
 * star, then begins the read-all. Offline, a closed dialog, a busy port and faulty COM map entries
 * are each checked.
 */
#include "harness.h"
#include "recording_device.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/mainwindow/small_windows.h"
#include "torvexconfig/parameters/read_all.h"

#include "platform/com_map.h"
#include "platform/gui/radio_group.h"

#include <gtest/gtest.h>
#include <QLineEdit>

using namespace torvex;

namespace {

// device is declared before app, so it outlives the program that writes to it.
struct StartupTest : ::testing::Test {
    TorvexWorld world;
    RecordingDevice device;
    std::unique_ptr<TorvexApplication> app;

    void SetUp() override {
        // The device is attached before the application is built, so COM1 exists when the program
        // first looks at its ports.
        world.serial.attach(1, device);
        app = std::make_unique<TorvexApplication>(world.context());
    }
    void chooseInStartDialog(const std::function<void(TForm_Start&)>& choice) {
        // Runs when Form_Start is shown modally, with the dialog itself, so the choice is made
        // inside the modal run.
        world.dialogs.modalScripts["Form_Start"] = [choice](QDialog& d) {
            choice(static_cast<TForm_Start&>(d));
        };
    }
};

}  // namespace

TEST_F(StartupTest, SerialStartOpensThePortSendsStarWaitsAndReadsAll) {
    chooseInStartDialog([](TForm_Start& d) {
        // Picks the first option (serial), then confirms with the dialog's button.
        d.RadioGroup1->click(0);
        d.BitBtn1Click();
    });
    app->start();
    EXPECT_TRUE(app->connection().ComOpen);
    EXPECT_EQ(app->Form1().Art->text(), "Serial");
    EXPECT_EQ(app->connection().PollStep, 1);
    // This device never answers: read-all stops after its first request.
    EXPECT_EQ(device.received(), "*$101\x1b");
    // Each arrival is timestamped in microseconds: the star first, then the first read request.
    ASSERT_GE(device.arrivals.size(), 2u);
    EXPECT_GE(device.arrivals[1].us - device.arrivals[0].us, 250'000) << "250 ms after the star";
    const auto messages = world.dialogs.shownOf("message");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, ReadAll::kNoResponse);
    EXPECT_FALSE(app->Form_load().isVisible()) << "read-all closes it";
    // Once the read-all stops, the status poll is left running.
    EXPECT_TRUE(app->connection().Timer_status->enabled());
}

TEST_F(StartupTest, OfflineSendsNothingAndStartsNoPolling) {
    chooseInStartDialog([](TForm_Start& d) { d.Button1Click(); });
    app->start();
    // Two seconds of virtual time, so any poll that had been started would have had time to send.
    world.runtime.advance(2000);
    EXPECT_FALSE(app->connection().ComOpen);
    EXPECT_TRUE(device.received().empty());
    EXPECT_FALSE(app->connection().Timer_status->enabled());
    EXPECT_FALSE(app->connection().TimerMessen->enabled());
}

TEST_F(StartupTest, ClosingTheStartDialogCountsAsOffline) {
    app->start();  // no script: the dialog is closed by its title-bar button
    EXPECT_EQ(app->connection().InterfaceMode, kInterfaceOffline);
    EXPECT_TRUE(device.received().empty());
    EXPECT_FALSE(app->connection().ComOpen);
}

TEST_F(StartupTest, UnopenablePortShowsTheMessageAndSendsNothing) {
    // The busy port makes the program's open fail.
    world.serial.setBusy(1, true);
    chooseInStartDialog([](TForm_Start& d) {
        d.RadioGroup1->click(0);
        d.BitBtn1Click();
    });
    app->start();
    EXPECT_FALSE(app->connection().ComOpen);
    EXPECT_EQ(app->Form1().statusText(), "Cannot open COM Port!");
    EXPECT_TRUE(device.received().empty());
}

TEST_F(StartupTest, UnusableComMapEntriesAreSaidOnceBeforeTheStartDialog) {
    const struct {
        const char* comports;
        std::vector<std::string> named;  // empty: nothing to say
    } cases[] = {
        {"1=/dev/sim-stator", {}},
        {"1=/dev/sim-stator;4=/dev/ttyUSB9", {"COM4", "/dev/ttyUSB9"}},
        {"1=/dev/sim-stator;ttyUSB1", {"ttyUSB1", "COMPORTS"}},
    };
    for (const auto& c : cases) {
        // Entries are "number=path", separated by ';'. Each case builds its own program with this
        // map in its context.
        const platform::ComPortMap map = platform::ComPortMap::parse(c.comports);
        auto context = world.context();
        context.comMap = &map;
        // Clears the record so that only this case's messages are counted.
        world.dialogs.clear();
        app = std::make_unique<TorvexApplication>(context);
        app->start();
        const auto messages = world.dialogs.shownOf("message");
        if (c.named.empty()) {
            EXPECT_TRUE(messages.empty()) << c.comports;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.comports;
        // A mapped entry must be named by its COM number and path. An entry without "=" is named
        // together with "COMPORTS".
        for (const std::string& word : c.named)
            EXPECT_NE(messages[0].text.find(word), std::string::npos) << c.comports;
        // The single message comes first, and the start dialog follows it.
        ASSERT_GE(world.dialogs.shown().size(), 2u);
        EXPECT_EQ(world.dialogs.shown()[0].kind, "message") << "said before the port list";
        EXPECT_EQ(world.dialogs.shown()[1].caption, "Form_Start");
    }
}
