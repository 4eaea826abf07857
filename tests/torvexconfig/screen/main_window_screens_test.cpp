// The main window reading the simulated stator's terminal screens on Timer1.
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "platform/gui/time_plot.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/monitor/serial_graph_window.h"

#include <gtest/gtest.h>
#include <QPlainTextEdit>

using namespace torvex;

namespace {

// Each test builds a fresh world with one simulated stator and an application over its context;
// SetUp stops the status timer before starting Timer1, so every key press below is answered while
// only Timer1 is running.
struct MainWindowScreens : ::testing::Test {
    TorvexWorld world;
    sim::stator::StatorSim* stator = nullptr;
    std::unique_ptr<TorvexApplication> app;

    // Connected and read, then the polling handed over to the screen reader
    // as the service terminal does.
    void SetUp() override {
        stator = &world.addStator(1, 10001);
        app = std::make_unique<TorvexApplication>(world.context());
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against a port that did not open.
        ASSERT_TRUE(connection().ComOpen);
        // One second of simulated time for the connect-and-read step to finish before the timers
        // are switched.
        world.runtime.advance(1000);
        connection().Timer_status->stop();
        connection().Timer1->start();
    }
    TForm1& form() { return app->Form1(); }
    StatorConnection& connection() { return app->connection(); }
    // The key goes straight to the port handle, as if typed at the terminal; two seconds of
    // simulated time give the screen time to arrive and Timer1 time to read it.
    void press(const std::string& key) {
        connection().ComHandle->write(key);
        world.runtime.advance(2000);
    }
};

TEST_F(MainWindowScreens, MeasuringScreenReachesGraphCanStateAndMirror) {
    // 3 is the CAN state the reader shows as "BUS OFF".
    stator->screens().canState = 3;
    press("m");
    EXPECT_EQ(form().monitor().status.text(), "BUS OFF");
    // The first two channels fill in step, one point each per refresh, and the third channel gets
    // nothing from this screen.
    const platform::TimePlot& plot = *app->Form_MS().iPlot2;
    EXPECT_GT(plot.pointCount(TForm_MS::Channel1), 0);
    EXPECT_EQ(plot.pointCount(TForm_MS::Channel1), plot.pointCount(TForm_MS::Channel2));
    EXPECT_EQ(plot.pointCount(TForm_MS::Channel3), 0);
    // The raw escape sequences are mirrored into MemoRxD as they arrive.
    EXPECT_TRUE(form().MemoRxD->toPlainText().contains("\x1b["));
    EXPECT_FALSE(form().terminalPicture().texts().empty());
}

TEST_F(MainWindowScreens, StatorAndRotorScreensFillTheirFields) {
    stator->parameters().set(109, 12000);
    press("p");
    EXPECT_EQ(form().parameters().MaxSpeed.text(), "12000");

    stator->state().rotor.serialNo = 4711;
    // Rotor mode is on only around the "r" press: outside it the reader ignores the rotor screen,
    // and inside it the measuring header row would be read as rotor data.
    connection().ReadRotorMode = true;
    press("r");
    connection().ReadRotorMode = false;
    EXPECT_EQ(form().rotorScreen().text(RotorField::SerialNo), "4711");
    EXPECT_EQ(form().rotorScreen().result, 1);
    // The rotor values go to the rotor screen, so the main window still shows the stator's own
    // serial number.
    EXPECT_EQ(form().parameters().SerialNo.text(), "10001");
}

}  // namespace
