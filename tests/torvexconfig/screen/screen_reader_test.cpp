/*
 * Feeds terminal bytes straight into the screen reader and checks where each positioned field ends
 * up. at() builds a cursor-position sequence followed by text, and a field is taken only once the
 * next ESC arrives, which is why show() appends one. The cases cover the CAN state row, the stator
 * screen's parameter column, the rotor screen in rotor mode, the measuring screen's plot points
 * and header choice, and how Timer1Timer reads the port: at most 2047 bytes per tick, fields split
 * across ticks, and a closed port.
 */
#include "screen_world.h"

#include "platform/serial_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using torvex::ParameterForm;
using torvex::RotorField;
using torvex::ScreenSink;
using torvex::TextControl;

// E is the escape byte that starts each terminal sequence.
const std::string E = "\x1b";

// For example, at(6, 66, "x") gives ESC "[6;66H" then "x", moving the cursor to row 6, column 66
// before the text.
std::string at(int row, int column, const std::string& text) {
    return E + "[" + std::to_string(row) + ";" + std::to_string(column) + "H" + text;
}

class ScreenReaderTest : public ::testing::Test, protected ScreenWorld {
protected:
    // A field is finished by the ESC that starts the next sequence.
    void show(const std::string& bytes) { reader.feed(bytes + E + "[24;1H"); }
};

// name becomes the test-name suffix, text is placed at row 20, column 20, and states is the full
// list the sink must hold afterwards.
struct CanCase {
    const char* name;
    std::string text;
    std::vector<std::string> states;
};

class CanStateCases : public ::testing::TestWithParam<CanCase> {};

TEST_P(CanStateCases, SetsTheStateText) {
    ScreenWorld w;
    // The trailing ESC ends the field; an unreadable value adds nothing, so the expected list is
    // empty for those cases.
    w.reader.feed(at(20, 20, GetParam().text) + E);
    EXPECT_EQ(w.sink.canStates, GetParam().states);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CanStateCases,
    ::testing::Values(CanCase{"Zero", "0", {"No Error"}}, CanCase{"One", " 1", {"Error"}},
                      CanCase{"Two", "2   ", {"Not connected"}}, CanCase{"Three", "3", {"BUS OFF"}},
                      // Only the first five characters count.
                      CanCase{"FirstFiveCharacters", "  3  state", {"BUS OFF"}},
                      CanCase{"UnknownNumberLeavesIt", "4", {}},
                      CanCase{"NoNumberLeavesIt", "off", {}},
                      CanCase{"SixthCharacterNotRead", "     3", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One stator screen row: the text drawn at column 66, the form field it must fill, chosen by
// pointer to member, and the trimmed text expected there.
struct StatorRow {
    int row;
    std::string text;
    TextControl ParameterForm::*control;
    std::string shown;
};

TEST_F(ScreenReaderTest, StatorScreenFillsTheForm) {
    const std::vector<StatorRow> rows = {
        {6, "     10001 ", &ParameterForm::SerialNo, "10001"},
        {7, " 0.9876", &ParameterForm::Sensitivity1P, "0.9876"},
        {8, " 0.9870", &ParameterForm::Sensitivity1N, "0.9870"},
        {9, " 1.2345", &ParameterForm::Sensitivity2P, "1.2345"},
        {10, " 1.2340", &ParameterForm::Sensitivity2N, "1.2340"},
        {11, "    2.0", &ParameterForm::RatedTorque1, "2"},
        {12, " 1000.0", &ParameterForm::RatedTorque2, "1000"},
        {17, "   60", &ParameterForm::ImpRev, "60"},
        {18, " 12000", &ParameterForm::MaxSpeed, "12000"},
    };
    std::string screen;
    // All rows go into one byte string, so a single show() parses the whole screen.
    for (const StatorRow& r : rows) screen += at(r.row, 66, r.text);
    show(screen);
    // Streaming the row number names the failing row in the message.
    for (const StatorRow& r : rows) EXPECT_EQ((form.*r.control).text(), r.shown) << r.row;
    // Each field also yields exactly one text in the picture.
    EXPECT_EQ(picture.texts().size(), rows.size());
}

TEST_F(ScreenReaderTest, RatedTorqueKeepsOtherDecimals) {
    // A trailing ".0" is dropped, as "20.0" becomes "20", while "12.5" keeps its decimal.
    show(at(11, 66, "  12.5") + at(12, 66, " 20.0"));
    EXPECT_EQ(form.RatedTorque1.text(), "12.5");
    EXPECT_EQ(form.RatedTorque2.text(), "20");
}

TEST_F(ScreenReaderTest, FieldElsewhereIsDrawnOnly) {
    form.SerialNo.setText("before");
    // Column 65, row 5 and column 1 are not the parameter column at a known row, so none of them
    // fills the form; each is still drawn, giving three texts.
    show(at(6, 65, "  10001") + at(5, 66, "x") + at(6, 1, "Serial number       7"));
    EXPECT_EQ(form.SerialNo.text(), "before");
    EXPECT_TRUE(sink.rotorFields.empty());
    EXPECT_EQ(picture.texts().size(), 3u);
}

TEST_F(ScreenReaderTest, ClearSequenceClearsThePictureOnly) {
    show(at(3, 3, "menu"));
    ASSERT_EQ(picture.texts().size(), 1u);
    // No ESC follows, yet the picture is already empty: the clear acts as soon as its sequence is
    // complete.
    reader.feed(E + "[2J");
    EXPECT_TRUE(picture.texts().empty());
}

// The rotor screen names each value in its first 20 characters and lists
// anticlockwise before clockwise.
std::string rotorScreen(const std::string& result) {
    // Rows 6 to 12 give the label in the first 20 characters and the value after it; the result
    // sits on row 22.
    return E + "[2J" + at(6, 1, "Serial number     : 4711") +
           at(7, 1, "Sens. 1 CCW [Hz/Nm]: 0.9870") + at(8, 1, "Sens. 1 CW  [Hz/Nm]: 0.9876") +
           at(9, 1, "Sens. 2 CCW [Hz/Nm]: 1.2340") + at(10, 1, "Sens. 2 CW  [Hz/Nm]: 1.2345") +
           at(11, 1, "Rated torque 1 [Nm]:    2.0") + at(12, 1, "Rated torque 2 [Nm]: 1000.0") +
           at(22, 1, "Result   :" + result);
}

TEST_F(ScreenReaderTest, RotorScreenFillsTheRotorWindowInItsOrder) {
    connection.ReadRotorMode = true;
    // The result text "  1" is read as 1.
    show(rotorScreen("  1"));
    EXPECT_EQ(sink.rotorText(RotorField::SerialNo), "4711");
    EXPECT_EQ(sink.rotorText(RotorField::Sensitivity1N), "0.9870");
    EXPECT_EQ(sink.rotorText(RotorField::Sensitivity1P), "0.9876");
    EXPECT_EQ(sink.rotorText(RotorField::Sensitivity2N), "1.2340");
    EXPECT_EQ(sink.rotorText(RotorField::Sensitivity2P), "1.2345");
    EXPECT_EQ(sink.rotorText(RotorField::RatedTorque1), "2");
    EXPECT_EQ(sink.rotorText(RotorField::RatedTorque2), "1000");
    EXPECT_EQ(sink.rotorResults, std::vector<int>{1});
    // The main window's fields are not the rotor screen's.
    EXPECT_EQ(form.SerialNo.text(), "");
    // In rotor mode row 9 is a rotor value, not a measuring header, so neither plot flag is set.
    EXPECT_FALSE(reader.Md1Plot || reader.Md2Plot);
}

// The clear at the start of each screen ends an empty field at the last
// position, here the result row: it must not reset the flag.
TEST_F(ScreenReaderTest, RotorResultOnlyFromNumbers) {
    connection.ReadRotorMode = true;
    // " failed" gives no result; 0 and 2 are recorded in order, so 0 counts as a number.
    show(rotorScreen(" failed") + rotorScreen(" 0") + rotorScreen(" 2"));
    EXPECT_EQ(sink.rotorResults, (std::vector<int>{0, 2}));
}

TEST_F(ScreenReaderTest, RotorScreenIgnoredOutsideRotorMode) {
    // Without rotor mode the same screen fills neither the rotor fields nor the results.
    show(rotorScreen("1"));
    EXPECT_TRUE(sink.rotorFields.empty());
    EXPECT_TRUE(sink.rotorResults.empty());
}

std::string measuringScreen(const std::string& header, const std::string& t1, const std::string& t2,
                            const std::string& speed) {
    // Header at row 9, column 1; the first torque, second torque and speed at rows 9, 10 and 11,
    // column 20.
    return at(9, 1, header) + at(9, 20, t1) + at(10, 20, t2) + at(11, 20, speed);
}

TEST_F(ScreenReaderTest, MeasuringScreenFeedsTheGraph) {
    // The clock is moved first, so comparing the point's time with the wall clock tests a time
    // that has changed.
    runtime.advance(1500);
    // No header seen yet: only the speed goes to the graph.
    show(at(9, 20, "1.0") + at(10, 20, "2.0") + at(11, 20, "3000"));
    ASSERT_EQ(sink.points.size(), 1u);
    EXPECT_EQ(sink.points[0].channel, ScreenSink::kSpeedChannel);
    EXPECT_DOUBLE_EQ(sink.points[0].value, 3000);
    EXPECT_EQ(sink.points[0].at, runtime.wallClock());

    sink.points.clear();
    // The Md1 header selects the row-9 value, 1.25; the Md2 header, even with trailing spaces,
    // selects the row-10 value, -7.5.
    show(measuringScreen("Torque Md1  [Nm]", " 1.25", "-7.5", " 1500"));
    show(measuringScreen("Torque Md2  [Nm]  ", " 1.25", "-7.5", " 1500"));
    // A header the reader does not know keeps the last choice.
    show(measuringScreen("Torque Md2 [Nm]", " 1.5", "-8.5", "n/a"));
    ASSERT_EQ(sink.points.size(), 5u);
    const std::vector<std::pair<int, double>> expected = {{ScreenSink::kTorqueChannel, 1.25},
                                                          {ScreenSink::kSpeedChannel, 1500},
                                                          {ScreenSink::kTorqueChannel, -7.5},
                                                          {ScreenSink::kSpeedChannel, 1500},
                                                          {ScreenSink::kTorqueChannel, -8.5}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink.points[i].channel, expected[i].first) << i;
        EXPECT_DOUBLE_EQ(sink.points[i].value, expected[i].second) << i;
    }
    EXPECT_FALSE(reader.Md1Plot);
    EXPECT_TRUE(reader.Md2Plot);
}

TEST_F(ScreenReaderTest, HeaderRowIsRotorDataInRotorMode) {
    connection.ReadRotorMode = true;
    show(at(9, 1, "Torque Md1  [Nm]"));
    EXPECT_FALSE(reader.Md1Plot);
    ASSERT_EQ(sink.rotorFields.size(), 1u);
    // In rotor mode, row 9 is the second anticlockwise sensitivity.
    EXPECT_EQ(sink.rotorFields[0].first, RotorField::Sensitivity2N);
}

// Sends whatever the test gives it; hears nothing.
struct TalkingDevice : platform::SerialDevice {
    void receive(uint8_t) override {}
    void say(const std::string& bytes) { line_->send(bytes); }
};

class ReaderOnPort : public ::testing::Test, protected ScreenWorld {
protected:
    static constexpr int kCom = 2;
    void SetUp() override {
        device = &attach(kCom, std::make_unique<TalkingDevice>());
        connection.InterfaceMode = torvex::kInterfaceSerial;
        // Records each chunk the reader takes off the port, one entry per tick that reads
        // something.
        reader.onRawText = [this](const std::string& raw) { reads.push_back(raw); };
    }
    bool open() {
        torvex::PortSetup setup;
        setup.PortNumber = kCom - 1;
        return connection.openPort(setup);
    }

    TalkingDevice* device = nullptr;
    std::vector<std::string> reads;
};

TEST_F(ReaderOnPort, ReadsAtMost2047BytesATick) {
    ASSERT_TRUE(open());
    // Timer1 is stopped so that only the explicit Timer1Timer calls below read the port.
    connection.Timer1->stop();
    // at(20, 20, "3") plus E is 10 bytes, so the padding brings the total to exactly 2048.
    const std::string text = at(20, 20, "3") + E + std::string(2048 - 10, 'x');
    ASSERT_EQ(text.size(), 2048u);
    device->say(text);
    runtime.advance(2000);  // 2048 bytes at 19200 baud take about 1.07 s
    // The first tick takes 2047 bytes; the ESC after "3" ends the CAN field, giving one "BUS OFF".
    reader.Timer1Timer();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], text.substr(0, 2047));
    EXPECT_EQ(sink.canStates, std::vector<std::string>{"BUS OFF"});
    // The second tick takes the single byte left over.
    reader.Timer1Timer();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[1], "x");
    // Nothing waiting: nothing happens.
    reader.Timer1Timer();
    EXPECT_EQ(reads.size(), 2u);
}

TEST_F(ReaderOnPort, FieldSplitBetweenTicksIsReadWhole) {
    ASSERT_TRUE(open());
    // Here Timer1 keeps running and drives the reader itself.
    connection.Timer1->onTimer = [this] { reader.Timer1Timer(); };
    device->say(at(6, 66, "  123"));
    runtime.advance(200);
    // The field's second half arrives 200 ms after the first and is read on a later tick; the
    // reader keeps the partial field, so the form gets "12345" whole.
    device->say("45 " + E);
    runtime.advance(200);
    EXPECT_GE(reads.size(), 2u);
    EXPECT_EQ(form.SerialNo.text(), "12345");
}

TEST_F(ReaderOnPort, ClosedPortIsNotRead) {
    // Bytes that arrive before the port is opened are not read.
    device->say(at(20, 20, "0") + E);
    runtime.advance(100);
    reader.Timer1Timer();
    EXPECT_TRUE(reads.empty());
    ASSERT_TRUE(open());
    // After closing, the tick again reads nothing and no CAN state is set.
    ASSERT_TRUE(connection.closePort());
    reader.Timer1Timer();
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(sink.canStates.empty());
}

}  // namespace
