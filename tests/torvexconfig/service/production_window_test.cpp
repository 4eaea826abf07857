// The "Keithley" window from the "COM-Test" menu against the stator and
// multimeter simulators on virtual time: colours, Abort, Save with commas and
// a failed save, the diagnosis fields.
#include "production_app.h"

#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/service/production_window.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <sstream>

using namespace torvex;

namespace {

// Fixture for the Keithley window tests. Each test gets a fresh ProductionApp, started in SetUp.
// Both serial links (stator and meter) must be open, or the test stops before its body runs.
struct KeithleyTest : ::testing::Test {
    ProductionApp p;

    void SetUp() override {
        p.start();
        ASSERT_TRUE(p.app->connection().ComOpen);
        ASSERT_TRUE(p.app->connection().ComOpen2);
    }
    // Fields are looked up by their number. colour reads the Base palette entry, which is the
    // entry the tests compare with kGreen and kRed.
    TForm_Keithley& window() { return p.app->Form_Keithley(); }
    QColor colour(int n) { return window().Edit(n)->palette().color(QPalette::Base); }
    QString text(int n) { return window().Edit(n)->text(); }
    // Runs the measurement through its menu item. The item is first asserted visible and enabled,
    // so a hidden or disabled item fails at this point rather than later at the field checks.
    void messen() {
        ASSERT_TRUE(p.form().Messen1011->isVisible());
        ASSERT_TRUE(p.form().Messen1011->isEnabled());
        p.form().Messen1011->trigger();
    }
    // Reads StatorCal.txt from the simulated world and splits it on '\n'. Every line must end in
    // '\r', which is checked and then stripped, so the result holds the bare values.
    std::vector<std::string> resultFile() {
        std::istringstream in(p.world.readFile("StatorCal.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            EXPECT_EQ(line.back(), '\r');
            line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

// Money green and red, as the test bench knows them.
const QColor kGreen(192, 220, 192);
// These colours are compared exactly with EXPECT_EQ, so any change to the window's palette has to
// be copied here.
const QColor kRed(255, 0, 0);

// One Edit21 scenario: what channel 101 reads while the stator outputs +10 V, the text Edit21
// should then show, and whether it should be green.
struct Plus10Case {
    const char* name;
    double reading;
    const char* text;
    bool green;
};
// Makes gtest print only the case name, instead of the raw struct, when a case fails.
void PrintTo(const Plus10Case& c, std::ostream* os) {
    *os << c.name;
}

struct KeithleyPlus10 : KeithleyTest, ::testing::WithParamInterface<Plus10Case> {};

TEST_P(KeithleyPlus10, OutputAAtPlus10IsColouredByItsLimit) {
    const Plus10Case& c = GetParam();
    // Only channel 101 is changed, and only when the wiring gives 10 V (within 1e-9). Every other
    // reading passes through, so Edit20 keeps the stator's own 9.0000.
    p.bend = [&c](int channel, double v) {
        return channel == 101 && std::abs(v - 10) < 1e-9 ? c.reading : v;
    };
    messen();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(text(21), c.text);
    EXPECT_EQ(colour(21), c.green ? kGreen : kRed);
    // Its neighbour is the stator's own.
    EXPECT_EQ(text(20), "9.0000");
    EXPECT_EQ(colour(20), kGreen);
}

// Worked numbers: 9.9962 is 0.0038 below 10 and stays green; 9.9940 is 0.0060 below and turns red.
// The limit for Edit21 therefore lies between these two offsets.
const Plus10Case kPlus10[] = {
    {"Off38mVGreen", 9.9962, "9.9962", true},
    {"Off60mVRed", 9.9940, "9.9940", false},
};
INSTANTIATE_TEST_SUITE_P(Cases, KeithleyPlus10, ::testing::ValuesIn(kPlus10),
                         [](const auto& info) { return std::string(info.param.name); });

// Messen shows exactly one message box, and the meter's raw reply, containing "VAC#", lands in
// MemoRxD. Edit101 shows the reading with three decimals.
TEST_F(KeithleyTest, MessenAsksForTheResetButtonAndMirrorsTheMeterReply) {
    messen();
    const auto boxes = p.world.dialogs.shownOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Statortest");
    EXPECT_EQ(boxes[0].text, "Reset Taster Status druecken");
    EXPECT_NE(p.form().MemoRxD->toPlainText().indexOf("VAC#"), -1)
        << p.form().MemoRxD->toPlainText().toStdString();
    EXPECT_EQ(text(101), "0.006");
}

TEST_F(KeithleyTest, AbortButtonStopsTheSweepsOnly) {
    // Clicks Abort (Button2) at the first channel 101 reading taken after the stator was last
    // asked for "$3335<CR>", which is in the middle of the sweep. Field 16 is filled while 17, 29
    // and 54 stay empty, yet 94 and the colour of 101 still arrive.
    p.bend = [this](int channel, double v) {
        const auto requests = p.stator->log().requests();
        if (channel == 101 && !requests.empty() && requests.back() == "$3335<CR>")
            window().Button2->click();
        return v;
    };
    messen();
    EXPECT_EQ(text(16), "5.0000");
    EXPECT_EQ(text(17), "");
    EXPECT_EQ(text(29), "");
    EXPECT_EQ(text(54), "");
    EXPECT_EQ(text(94), "5.0");
    EXPECT_EQ(colour(101), kGreen);
}

// The typed part number keeps its dot, while every measured value is written with a decimal comma,
// for example 10.0000 as "10,0000". The file has 70 lines and no message appears.
TEST_F(KeithleyTest, SaveWritesSeventyLinesWithCommas) {
    messen();
    window().Edit(25)->setFocus();
    QTest::keyClicks(window().Edit(25), "Q7.0815");
    window().Edit(73)->setText("");
    QTest::keyClicks(window().Edit(73), "12");
    window().Button1->click();
    const auto lines = resultFile();
    ASSERT_EQ(lines.size(), 70u);
    EXPECT_EQ(lines[0], "Q7.0815");    // the part number as typed
    EXPECT_EQ(lines[1], "12");         // Edit73, typed
    EXPECT_EQ(lines[9], "-10,0000");   // Edit1
    EXPECT_EQ(lines[29], "10,0000");   // Edit21
    EXPECT_EQ(lines[30], "-10,0000");  // Edit29
    EXPECT_EQ(lines[55], "5,0000");    // Edit54
    EXPECT_EQ(lines[64], "5,0");       // Edit94
    EXPECT_EQ(lines[69], "0,0");       // Edit99
    EXPECT_TRUE(p.world.dialogs.shownOf("message").empty());
}

// The first save writes the file. The INI then points at a folder that does not exist, so the
// second save shows "Cannot open file" once and leaves the earlier file byte for byte.
TEST_F(KeithleyTest, FailedSaveSaysCannotOpenFileAndKeepsTheLastFile) {
    messen();
    window().Button1->click();
    const std::string saved = p.world.readFile("StatorCal.txt");
    ASSERT_FALSE(saved.empty());
    p.world.writeFile("ProductionTest.ini", "[Result]\r\nFile=missing/StatorCal.txt\r\n");
    window().Button1->click();
    const auto messages = p.world.dialogs.shownOf("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot open file");
    EXPECT_EQ(p.world.readFile("StatorCal.txt"), saved);
}

// Diagnosis results reach the Keithley window without any measurement: true gives green and false
// gives red.
TEST_F(KeithleyTest, StatorFieldsShowTheDiagnosisRotation) {
    p.form().monitor().diagnosis.Edit88.setResult("24.1", true);
    p.form().monitor().diagnosis.Edit93.setResult("-12.0", false);
    EXPECT_EQ(text(88), "24.1");
    EXPECT_EQ(colour(88), kGreen);
    EXPECT_EQ(text(93), "-12.0");
    EXPECT_EQ(colour(93), kRed);
}

// Channel 102 is forced to -5.01234. Fields 75 and 76 both show it rounded to four decimals,
// -5.0123.
TEST_F(KeithleyTest, KalibrierenShowsTheWindowAndEndsWithItsMessage) {
    p.bend = [](int channel, double v) { return channel == 102 ? -5.01234 : v; };
    p.form().Kalibrieren1->trigger();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(text(75), "-5.0123");
    EXPECT_EQ(text(76), "-5.0123");
    const auto boxes = p.world.dialogs.shownOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kalibration");
    EXPECT_EQ(boxes[0].text, "Kalibration beendet");
}

// Channel 121 reads 0.0125. The memo must hold exactly the meter's reply with nothing added, and
// the Keithley window stays hidden.
TEST_F(KeithleyTest, StromtestShowsOnlyTheRawRepliesInTheMemo) {
    p.bend = [](int channel, double v) { return channel == 121 ? 0.0125 : v; };
    p.form().stromtest1->trigger();
    // As it came, with the meter's XOFF and XON around the reading.
    EXPECT_EQ(p.form().MemoRxD->toPlainText().toStdString(), "\x13+1.25000000E-02ADC#\x11");
    EXPECT_FALSE(window().isVisible());
}

// Without ProductionApp and with no start, the COM-Test menu stays hidden, yet all three of its
// items are enabled.
TEST(KeithleyMenu, ItemsHaveHandlersAndTheMenuNeedsAParameter) {
    TorvexWorld world;
    TorvexApplication app(world.context());
    EXPECT_FALSE(app.Form1().ComTestMenu->menuAction()->isVisible());
    for (QAction* item : {app.Form1().Kalibrieren1, app.Form1().Messen1011, app.Form1().stromtest1})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

}  // namespace
