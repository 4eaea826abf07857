/*
 * Checks two things. First, that the screen scanner turns a terminal byte stream into positioned
 * text fields and clear events. Second, that the terminal picture places, replaces and drops
 * texts. A helper points the scanner's onField and onClear callbacks at a list of strings and
 * feeds the reads in order. Each case then compares that list. A field is reported when ESC or "?"
 * ends it, and text with no cursor position before it gives nothing. Further tests cover cutting
 * the bytes between reads, the 255-character cut, the scanner's inner state, and the picture's
 * pixel placement and size limit.
 */
#include "torvexconfig/screen/screen_scanner.h"
#include "torvexconfig/screen/terminal_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using torvex::ScreenField;
using torvex::ScreenScanner;
using torvex::TerminalPicture;

// What the scanner made of the bytes, one line per event:
// "row;column:text" for a field, "clear" for a cleared screen.
std::vector<std::string> scan(ScreenScanner& scanner, const std::vector<std::string>& reads) {
    std::vector<std::string> events;
    // The callbacks capture events by reference and stay set on the scanner, so that scanner must
    // not be fed again after this function returns.
    scanner.onField = [&](const ScreenField& f) {
        events.push_back(std::to_string(f.row) + ";" + std::to_string(f.column) + ":" + f.text);
    };
    scanner.onClear = [&] { events.push_back("clear"); };
    // Each string is a separate read. Feeding them one by one lets the split test cut a field or a
    // sequence at any byte.
    for (const std::string& bytes : reads) scanner.feed(bytes);
    return events;
}

std::vector<std::string> scan(const std::string& bytes) {
    ScreenScanner scanner;
    return scan(scanner, {bytes});
}

struct ScanCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> events;
};

class ScannerCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerCases, GivesTheFieldsAndClears) {
    EXPECT_EQ(scan(GetParam().bytes), GetParam().events);
}

// ESC, the byte that begins every control sequence and ends every field in these cases.
const std::string E = "\x1b";

// ESC[1J and ESC[22J give no clear event, only one empty field at 0;0, the position before any
// ESC[...H. ESC[H without numbers gives row 1, column 1. A row of 99999999999 is held at 9999.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScannerCases,
    ::testing::Values(
        ScanCase{"PositionedTextEndsAtEsc", E + "[6;66H   10001" + E, {"6;66:   10001"}},
        ScanCase{"ClearMakesNoField", E + "[2J", {"clear"}},
        ScanCase{"OtherEraseNumbersDoNotClear", E + "[1J" + E + "[22J", {"0;0:"}},
        ScanCase{"CanStateField", E + "[20;20H0" + E, {"20;20:0"}},
        // Upper-case letters inside a field are text once the position is taken.
        ScanCase{"HeaderWithCapitals", E + "[9;1HTorque Md1  [Nm]" + E, {"9;1:Torque Md1  [Nm]"}},
        ScanCase{"HAndJAfterThePositionAreText", E + "[3;4HJOHN" + E, {"3;4:JOHN"}},
        // "?" ends a field as well and stays in the text that follows.
        ScanCase{"QuestionMarkEndsAField",
                 E + "[23;1HSave (y/n)? ok" + E,
                 {"23;1:Save (y/n)", "23;1:Save (y/n)? ok"}},
        // Other sequences are not understood: their characters become text.
        ScanCase{"EraseLineBecomesText", E + "[5;2H" + E + "[Kabc" + E, {"5;2:", "5;2:Kabc"}},
        // Text that follows no position belongs to no field.
        ScanCase{"UnpositionedTextIgnored", "hello" + E + "world" + E + "x", {}},
        ScanCase{"HomeWithoutNumbers", E + "[Hx" + E, {"1;1:x"}},
        ScanCase{"ClearKeepsThePosition",
                 E + "[4;7Hab" + E + "[2Jcd" + E,
                 {"4;7:ab", "clear", "4;7:cd"}},
        ScanCase{"HugeCoordinatesHeld", E + "[99999999999;5Hz" + E, {"9999;5:z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenScanner, FieldSplitAcrossReadsIsOneField) {
    const std::string bytes = E + "[11;66H  2.0" + E + "[20;20H3" + E;
    const std::vector<std::string> whole = scan(bytes);
    // Every cut from 0 to the full length, so the position numbers, the ESC and the field text are
    // each split at every byte. The events must equal the unsplit run.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        ScreenScanner scanner;
        EXPECT_EQ(scan(scanner, {bytes.substr(0, cut), bytes.substr(cut)}), whole) << cut;
    }
    // The unsplit run must itself give both fields, so the loop cannot pass by comparing two empty
    // lists.
    EXPECT_EQ(whole, (std::vector<std::string>{"11;66:  2.0", "20;20:3"}));
}

TEST(ScreenScanner, LongFieldIsCutAt255) {
    const std::string text(300, 'x');
    const auto events = scan(E + "[1;1H" + text + E);
    ASSERT_EQ(events.size(), 1u);
    // 300 characters arrive, but the one field keeps only the first 255. The rest does not open a
    // second field.
    EXPECT_EQ(events[0], "1;1:" + std::string(255, 'x'));
}

TEST(ScreenScanner, StateAfterBytes) {
    ScreenScanner scanner;
    // Input stops right after ESC "[", so the scanner is left mid-sequence. FieldText still holds
    // "value" after the ESC that ended it, and both EscPending and InPosition stay true.
    scan(scanner, {E + "[12;34Hvalue" + E + "["});
    const auto& s = scanner.state();
    EXPECT_EQ(s.CursorRow, 12);
    EXPECT_EQ(s.CursorColumn, 34);
    EXPECT_EQ(s.FieldText, "value");
    EXPECT_EQ(s.ScreenText, "");
    EXPECT_TRUE(s.EscPending);
    EXPECT_TRUE(s.InPosition);
}

TEST(TerminalPicture, PlacesReplacesAndClears) {
    TerminalPicture picture;
    int changes = 0;
    picture.onChanged = [&] { ++changes; };
    picture.setCellSize(7, 13);
    picture.place(9, 20, " 1.00");
    picture.place(6, 66, "10001");
    // A second text at 9;20 takes the place of " 1.00", so only two texts remain. It comes last,
    // after the 6;66 text.
    picture.place(9, 20, " 2.00");
    ASSERT_EQ(picture.texts().size(), 2u);
    EXPECT_EQ(picture.texts()[1].text, " 2.00");
    // With cells 7 wide and 13 high, column 20 gives x = 20 * 7 = 140 and row 9 gives y = 9 * 13 =
    // 117.
    EXPECT_EQ(picture.x(picture.texts()[1]), 140);
    EXPECT_EQ(picture.y(picture.texts()[1]), 117);
    picture.clear();
    EXPECT_TRUE(picture.texts().empty());
    // Five notifications: one from setCellSize, one from each of the three places, and one from
    // clear.
    EXPECT_EQ(changes, 5);
}

TEST(TerminalPicture, KeepsAtMostItsLimit) {
    TerminalPicture picture;
    const int n = static_cast<int>(TerminalPicture::kMaxTexts) + 10;
    // With kMaxTexts + 10 texts on distinct rows, the oldest ten ("0" to "9") are dropped. The
    // front is then "10" and the newest text is last.
    for (int i = 0; i < n; ++i) picture.place(i, 1, std::to_string(i));
    ASSERT_EQ(picture.texts().size(), TerminalPicture::kMaxTexts);
    EXPECT_EQ(picture.texts().front().text, "10");
    EXPECT_EQ(picture.texts().back().text, std::to_string(n - 1));
}

}  // namespace
