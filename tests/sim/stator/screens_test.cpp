/*
 * Tests the stator's terminal screens, which are selected by single key bytes sent over the same
 * line as parameter requests and drawn with ANSI clear and cursor-position sequences. The Terminal
 * helper replays the printed bytes into a map from (row, column) to text, so each test checks what
 * ended up where rather than matching the raw stream. ScreensTest sends keys through the
 * StatorOnLine fixture's exchange and collects whatever the stator prints within a wait. The tests
 * also cover how screens give way to requests, which key leads to which screen, and how rotor data
 * is taken over from the rotor screen.
 */
#include "stator_fixture.h"

#include "sim/stator/cli.h"
#include "sim/stator/screens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using sim::stator::TerminalScreens;
using Cell = std::pair<int, int>;  // row, column

// The texts of a terminal output by the cell they were printed at, the last
// one printed at each cell winning; "clears" counts ESC [ 2 J.
struct Terminal {
    // Text printed at each cursor position; a later print at the same cell replaces the earlier
    // one.
    std::map<Cell, std::string> cells;
    // The number of ESC [ 2 J sequences seen, which counts how many times a screen was drawn from
    // scratch.
    int clears = 0;

    // The bytes are split at every ESC, and each piece runs up to the next ESC. For example,
    // "\x1b[9;1HTorque" becomes the sequence "[9;1H" with the text "Torque", which is stored at
    // cell (9, 1). Sequences other than clear and cursor position are ignored.
    explicit Terminal(const std::string& bytes) {
        size_t at = bytes.find('\x1b');
        while (at != std::string::npos) {
            const size_t next = bytes.find('\x1b', at + 1);
            const std::string seq =
                bytes.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            if (seq == "[2J") {
                ++clears;
            } else if (const size_t h = seq.find('H'); seq[0] == '[' && h != std::string::npos) {
                int row = 0, column = 0;
                // Both numbers must parse. When they do not, the offending sequence is reported
                // and the cell falls back to (0, 0).
                EXPECT_EQ(std::sscanf(seq.c_str(), "[%d;%dH", &row, &column), 2) << seq;
                cells[{row, column}] = seq.substr(h + 1);
            }
            at = next;
        }
    }
    std::string text(int row, int column) const {
        const auto it = cells.find({row, column});
        return it == cells.end() ? "<none>" : it->second;
    }
};

class ScreensTest : public StatorOnLine {
protected:
    // A key and what the stator printed within the time a screen takes.
    std::string press(const std::string& keys, int waitMs = 1000) { return exchange(keys, waitMs); }
};

// Codes 104 to 106 are set directly before "p" is pressed, so their values must appear on rows 9,
// 10 and 12 of column 66. The screen is drawn with exactly one clear.
TEST_F(ScreensTest, StatorScreenShowsTheParametersInColumn66) {
    start();
    stator->parameters().set(104, 19.9823);
    stator->parameters().set(105, 19.9902);
    stator->parameters().set(106, 1000);
    const Terminal t(press("p"));
    EXPECT_EQ(t.clears, 1);
    const std::pair<int, std::string> expected[] = {
        {6, "10001"},  {7, "99.8734"}, {8, "99.9121"}, {9, "19.9823"}, {10, "19.9902"},
        {11, "200.0"}, {12, "1000.0"}, {17, "60"},     {18, "15000"},
    };
    // The values are right-aligned in their field, so they are trimmed before comparing.
    for (const auto& [row, value] : expected)
        EXPECT_EQ(platform::trim(t.text(row, 66)), value) << row;
    // Labels stay clear of the rotor screen's column.
    for (int row = 6; row <= 12; ++row) EXPECT_EQ(t.text(row, 1), "<none>") << row;
}

// The first 200 ms capture the initial draw. The next second must bring new values without a
// clear, which shows the screen repaints its fields in place.
TEST_F(ScreensTest, MeasuringScreenRefreshesUntilARequest) {
    start();
    const Terminal first(press("m", 200));
    EXPECT_EQ(first.text(9, 1), "Torque Md1  [Nm]");
    EXPECT_TRUE(platform::parseDouble(first.text(9, 20)).has_value());
    EXPECT_TRUE(platform::parseDouble(first.text(11, 20)).has_value());
    EXPECT_EQ(first.text(20, 20).substr(0, 5), " 0   ");
    const Terminal more(press("", 1000));
    EXPECT_EQ(more.clears, 0);
    EXPECT_TRUE(platform::parseDouble(more.text(9, 20)).has_value());

    // The CAN state set on the screens object is shown as a number and its text on row 20.
    stator->screens().canState = 3;
    EXPECT_EQ(Terminal(press("", 500)).text(20, 20), " 3    bus off");

    // The reply stands alone: no screen output follows a request.
    EXPECT_EQ(platform::trim(exchange("$110\x1b", 2000)), "&110    10001");
    // Two silent seconds after the reply show that the request also stopped the refreshing.
    EXPECT_EQ(press("", 2000), "");
}

// With activeRange 1 the header names Md2 instead of Md1, and the second torque row carries a
// number.
TEST_F(ScreensTest, MeasuringHeaderNamesTheActiveRange) {
    sim::stator::Options options;
    options.hardware = "2011112";
    start(options);
    stator->state().activeRange = 1;
    const Terminal t(press("m", 200));
    EXPECT_EQ(t.text(9, 1), "Torque Md2  [Nm]");
    EXPECT_TRUE(platform::parseDouble(t.text(10, 20)).has_value());
}

// Each rotor row is a 20-character label followed by the value, so the value starts at substr(20).
TEST_F(ScreensTest, RotorScreenAndTakingItsDataOver) {
    start();
    stator->state().rotor.serialNo = 4711;
    stator->state().rotor.ratedTorque1 = 2;
    const Terminal t(press("r"));
    EXPECT_EQ(t.text(6, 1).substr(20), "      4711");
    // Anticlockwise before clockwise.
    EXPECT_EQ(platform::trim(t.text(7, 1).substr(20)), "99.9121");
    EXPECT_EQ(platform::trim(t.text(8, 1).substr(20)), "99.8734");
    EXPECT_EQ(platform::trim(t.text(11, 1).substr(20)), "2.0");
    EXPECT_EQ(t.text(22, 1), "Transfer  1");

    // Before "y" the stator's own serial number is 10001. "y" copies the rotor's 4711 into code
    // 110 and shows the parameter screen with the new value, and it starts no search.
    EXPECT_EQ(stator->parameters().value(110), 10001);
    const Terminal after(press("y"));
    EXPECT_EQ(stator->parameters().value(110), 4711);
    EXPECT_EQ(platform::trim(after.text(6, 66)), "4711");
    EXPECT_EQ(stator->screens().searchRuns(), 0);
}

// "n" keeps the stator's parameters and redraws the menu with one clear. A "y" pressed from the
// menu then starts a search.
TEST_F(ScreensTest, DecliningTheRotorDataKeepsTheStatorsAndYSearches) {
    start();
    stator->state().rotor.serialNo = 4711;
    press("r");
    const Terminal menu(press("n"));
    EXPECT_EQ(stator->screens().screen(), TerminalScreens::Screen::Menu);
    EXPECT_EQ(menu.clears, 1);
    EXPECT_EQ(stator->parameters().value(110), 10001);
    press("y");
    EXPECT_EQ(stator->screens().searchRuns(), 1);
    EXPECT_EQ(stator->screens().screen(), TerminalScreens::Screen::Search);
}

// With no rotor the transfer line reports 0 and no rotor values are printed.
TEST_F(ScreensTest, WithoutRotorTheTransferFails) {
    sim::stator::Options options;
    options.rotorPresent = false;
    start(options);
    const Terminal t(press("r"));
    EXPECT_EQ(t.text(22, 1), "Transfer  0");
    EXPECT_EQ(t.text(6, 1), "<none>");
}

// Each step's key is pressed and then the current screen is checked. An unknown key such as "x"
// leaves the supply screen in place, and "e" steps back from the supply screen to the menu and
// from the menu to no screen.
TEST_F(ScreensTest, KeysFindTheirScreens) {
    start();
    const std::pair<std::string, TerminalScreens::Screen> steps[] = {
        {"#", TerminalScreens::Screen::Menu},   {"p", TerminalScreens::Screen::Parameters},
        {"e", TerminalScreens::Screen::Menu},   {"\xDC", TerminalScreens::Screen::Supply},
        {"x", TerminalScreens::Screen::Supply}, {"e", TerminalScreens::Screen::Menu},
        {"e", TerminalScreens::Screen::None},   {"m", TerminalScreens::Screen::Measuring},
        {"*", TerminalScreens::Screen::None},
    };
    for (const auto& [key, screen] : steps) {
        press(key);
        EXPECT_EQ(stator->screens().screen(), screen) << key;
    }
    // "*" stopped the measuring screen's refreshing.
    EXPECT_EQ(press("", 1000), "");
}

// A request sent while a screen is up is answered as usual and leaves no screen active.
TEST_F(ScreensTest, ParameterRequestsAnswerAsBeforeAfterAScreen) {
    start();
    press("p");
    EXPECT_EQ(readNumber(101), 99.8734);
    EXPECT_EQ(platform::trim(exchange("$10960\r")), "&109       60");
    EXPECT_EQ(stator->screens().screen(), TerminalScreens::Screen::None);
}

// With the silent fault set, a screen key produces no output at all.
TEST_F(ScreensTest, SilentStatorPrintsNoScreens) {
    start();
    stator->faults().silent = true;
    EXPECT_EQ(press("p"), "");
}

// Every key appears in the usage text after two spaces. The single-character keys are padded to
// the width of "0xDC" so that each match lands on a key column.
TEST(StatorScreensHelp, ListsTheKeys) {
    const std::string help = sim::stator::usageText();
    for (const char* key : {"#  ", "p  ", "m  ", "M  ", "r  ", "y  ", "0xDC", "e  ", "*  "})
        EXPECT_NE(help.find(std::string("  ") + key), std::string::npos) << key;
}

}  // namespace
