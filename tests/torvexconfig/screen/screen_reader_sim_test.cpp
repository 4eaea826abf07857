/*
 * Runs the screen reader against a simulated stator over a simulated serial port. start() attaches
 * the stator, opens the port and hooks Timer1 to the reader; press() then types a terminal key and
 * advances simulated time so the screen arrives and is parsed on Timer1 ticks. The tests check the
 * form fields, the drawn picture, plot points and CAN states in the sink, and rotor results. The
 * last test checks that a parameter request gets its reply again once the measuring screen is
 * left.
 */
#include "screen_world.h"

#include "sim/stator/stator_sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using torvex::RotorField;
using torvex::ScreenSink;

// The reader on Timer1 against the simulated stator's terminal screens.
class ReaderOnStator : public ::testing::Test, protected ScreenWorld {
protected:
    static constexpr int kCom = 2;

    // The hardware option is passed to the simulated stator unchanged; the second-range test
    // passes a different one.
    void start(const std::string& hardware = "1000001") {
        sim::stator::Options options;
        options.hardware = hardware;
        stator = &attach(kCom, std::make_unique<sim::stator::StatorSim>(runtime, options));
        connection.InterfaceMode = torvex::kInterfaceSerial;
        torvex::PortSetup setup;
        // attach takes the COM number and PortSetup takes one less, so kCom 2 opens port index 1.
        setup.PortNumber = kCom - 1;
        ASSERT_TRUE(connection.openPort(setup));
        // The reader runs only when Timer1 fires this hook.
        connection.Timer1->onTimer = [this] { reader.Timer1Timer(); };
    }

    // A terminal key, then time for the screen to come and be read.
    void press(const std::string& key, int waitMs = 1500) {
        connection.ComHandle->write(key);
        runtime.advance(waitMs);
    }

    sim::stator::StatorSim* stator = nullptr;
};

TEST_F(ReaderOnStator, StatorScreenFillsTheMainWindow) {
    start();
    // Parameter 103 set to 2 is expected back as RatedTorque1 "2".
    stator->parameters().set(103, 2);
    press("p");
    EXPECT_EQ(form.SerialNo.text(), "10001");
    EXPECT_EQ(form.Sensitivity1P.text(), "99.8734");
    EXPECT_EQ(form.Sensitivity1N.text(), "99.9121");
    EXPECT_EQ(form.RatedTorque1.text(), "2");
    EXPECT_EQ(form.ImpRev.text(), "60");
    EXPECT_EQ(form.MaxSpeed.text(), "15000");
    EXPECT_FALSE(picture.texts().empty());
}

TEST_F(ReaderOnStator, MeasuringScreenFeedsTheGraphAndTheCanState) {
    start();
    // Three seconds leave room for the first screen and at least eight 250 ms refreshes.
    press("m", 3000);
    EXPECT_TRUE(reader.Md1Plot);
    EXPECT_FALSE(reader.Md2Plot);
    ASSERT_EQ(sink.canStates.back(), "No Error");
    int torque = 0, speed = 0;
    for (const auto& p : sink.points) {
        (p.channel == ScreenSink::kTorqueChannel ? torque : speed)++;
        EXPECT_TRUE(std::isfinite(p.value));
    }
    // One line of each a refresh, the refreshes every 250 ms.
    EXPECT_GE(torque, 8);
    EXPECT_EQ(torque, speed);

    // The change reaches the running simulation; one more second of refreshes carries the new
    // state to the sink.
    stator->screens().canState = 3;
    runtime.advance(1000);
    EXPECT_EQ(sink.canStates.back(), "BUS OFF");
}

TEST_F(ReaderOnStator, SecondRangeLinePlotsRowTen) {
    // With this hardware and the second range active, the reader must pick the Md2 line instead of
    // Md1.
    start("2011112");
    stator->state().activeRange = 1;
    press("m");
    EXPECT_FALSE(reader.Md1Plot);
    EXPECT_TRUE(reader.Md2Plot);
    const auto& shown = picture.texts();
    std::string row10;
    for (const auto& t : shown)
        if (t.row == 10 && t.column == 20) row10 = t.text;
    ASSERT_FALSE(row10.empty());
    double last = NAN;
    for (const auto& p : sink.points)
        if (p.channel == ScreenSink::kTorqueChannel) last = p.value;
    // The last torque point must equal the row-ten text parsed as a double, which shows the graph
    // took the second line.
    EXPECT_DOUBLE_EQ(last, std::stod(row10));
}

TEST_F(ReaderOnStator, RotorScreenInRotorMode) {
    start();
    stator->state().rotor.serialNo = 4711;
    stator->state().rotor.ratedTorque1 = 20;
    connection.ReadRotorMode = true;
    press("r");
    connection.ReadRotorMode = false;
    EXPECT_EQ(sink.rotorText(RotorField::SerialNo), "4711");
    EXPECT_EQ(sink.rotorText(RotorField::Sensitivity1N), "99.9121");
    EXPECT_EQ(sink.rotorText(RotorField::Sensitivity1P), "99.8734");
    EXPECT_EQ(sink.rotorText(RotorField::RatedTorque1), "20");
    // One rotor screen gives exactly one result.
    EXPECT_EQ(sink.rotorResults, std::vector<int>{1});
    // Another screen neither writes rotor values into the main window nor adds a second result.
    press("n");
    EXPECT_EQ(form.SerialNo.text(), "");
    EXPECT_EQ(sink.rotorResults.size(), 1u);
}

TEST_F(ReaderOnStator, ClearedScreenEmptiesThePicture) {
    start();
    press("p");
    const size_t parameters = picture.texts().size();
    // After the clearing screen, nothing remains in column 66, the column the parameter values are
    // drawn in.
    press("#");
    EXPECT_LT(picture.texts().size(), parameters);
    for (const auto& t : picture.texts()) EXPECT_NE(t.column, 66);
}

// Leaving the refreshing screen, as the terminal does before the polling
// resumes, gives the parameter protocol a quiet line: a request stops the
// reader and gets its reply.
TEST_F(ReaderOnStator, RequestAfterLeavingTheMeasuringScreen) {
    start();
    press("m", 1000);
    press("e");
    double value = -1;
    int code = -1;
    // The request ends in ESC; code returns the parameter number 101 and value returns its value.
    connection.get_seriell("$101\x1b", value, code);
    EXPECT_EQ(code, 101);
    EXPECT_DOUBLE_EQ(value, 99.8734);
    // The request stopped Timer1, so the reader did not take the reply off the port.
    EXPECT_FALSE(connection.Timer1->enabled());
}

}  // namespace
