#include "parameters/parameter_world.h"

#include "torvexconfig/parameters/parameter_table.h"
#include "torvexconfig/parameters/read_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace torvex {
namespace {

// The world as read-all leaves it: the connection knows the stator's build.
struct World : ParameterWorld {
    explicit World(const std::string& hardware = "1000001") : ParameterWorld(hardware) {
        connection.HardwareCode = hardware;
    }
};

const ParameterRow& rowOf(int code) {
    const ParameterRow* row = findParameterRow(code);
    EXPECT_NE(row, nullptr) << code;
    return *row;
}

TextControl& editFor(ParameterWorld& w, int code) {
    return *editOf(w.form, rowOf(code));
}

ChoiceControl& choiceFor(ParameterWorld& w, int code) {
    return *choiceOf(w.form, rowOf(code));
}

// The request code of each line the stator received ("$1213<CR>" -> 121).
std::vector<int> requestedCodes(const ParameterWorld& w) {
    std::vector<int> codes;
    for (const std::string& r : w.requests()) codes.push_back(std::stoi(r.substr(1, 3)));
    return codes;
}

// --- the key filter ---

TEST(ParameterKeyFilter, CommaBecomesPointAndEnterMovesOn) {
    EXPECT_EQ(filterParameterKey(','), '.');
    EXPECT_EQ(filterParameterKey('\r'), '\t');
    for (const char passes : {'1', '.', '-', 'a', ' ', '\b'})
        EXPECT_EQ(filterParameterKey(passes), passes);
    std::string typed;
    for (const char c : std::string("12,5")) typed += filterParameterKey(c);
    EXPECT_EQ(typed, "12.5");
}

// --- SchreibeNeu ---

struct EditCase {
    const char* hardware;
    int tag;
    const char* typed;
    const char* request;
    const char* shown;  // the control's text afterwards
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.hardware << " tag " << c.tag << " \"" << c.typed << "\"";
}

class EditWrite : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditWrite, SendsTheTrimmedTextAndShowsTheReply) {
    const EditCase& c = GetParam();
    World w(c.hardware);
    editFor(w, c.tag).takeUserText(c.typed);
    EXPECT_TRUE(w.writer.SchreibeNeu(rowOf(c.tag)));
    EXPECT_EQ(w.requests(), std::vector<std::string>{c.request});
    EXPECT_EQ(editFor(w, c.tag).text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditWrite,
                         ::testing::Values(
                             // Sensitivities come back with four decimals in eight characters.
                             EditCase{"1000001", 101, "10.5", "$10110.5<CR>", " 10.5000"},
                             EditCase{"1000001", 102, "9.87654", "$1029.87654<CR>", "  9.8765"},
                             // Rated torques in the rated-torque form.
                             EditCase{"1000001", 103, "2000", "$1032000<CR>", "2000"},
                             EditCase{"1000001", 103, "12.5", "$10312.5<CR>", "12.5"},
                             // Everything else as a whole number, blanks kept.
                             EditCase{"1000001", 109, "  6000 ", "$1096000<CR>", "    6000"},
                             EditCase{"1000001", 191, "-150", "$191-150<CR>", "    -150"},
                             EditCase{"1000001", 122, "300", "$122300<CR>", "     300"},
                             EditCase{"1000001", 134, "500", "$134500<CR>", "     500"},
                             // A value the stator refuses: the control shows what it kept.
                             EditCase{"1000001", 109, "0", "$1090<CR>", "   15000"},
                             // Message 3 and 4 identifiers move to the temperature codes.
                             EditCase{"1000021", 138, "440", "$355440<CR>", "     440"},
                             EditCase{"1000021", 142, "441", "$351441<CR>", "     441"},
                             EditCase{"1002002", 138, "440", "$355440<CR>", "     440"},
                             EditCase{"1002002", 142, "441", "$142441<CR>", "     441"}));

TEST(EditWrite, WithoutAnAnswerTheTypedTextStays) {
    World w;
    w.stator->faults().silent = true;
    editFor(w, 109).takeUserText(" 6000");
    EXPECT_TRUE(w.writer.SchreibeNeu(rowOf(109)));
    EXPECT_EQ(w.requests(), std::vector<std::string>{"$1096000<CR>"});
    EXPECT_EQ(editFor(w, 109).text(), " 6000");
}

TEST(EditWrite, TextThatIsNoNumberIsNotSent) {
    for (const char* typed : {"", "  ", "6000rpm", "12.5.1", "1\x1b$101", "1\r2", "--5"}) {
        World w;
        editFor(w, 109).takeUserText(typed);
        EXPECT_FALSE(w.writer.SchreibeNeu(rowOf(109))) << typed;
        EXPECT_TRUE(w.requests().empty()) << typed;
        EXPECT_EQ(editFor(w, 109).text(), typed);
    }
}

TEST(EditWrite, PollingResumesAsTheDisplayModeSays) {
    for (const bool graphOpen : {false, true}) {
        World w;
        w.connection.Display1 = graphOpen;
        w.connection.Timer_status->start();
        w.connection.TimerMessen->stop();
        editFor(w, 107).takeUserText("60");
        EXPECT_TRUE(w.writer.SchreibeNeu(rowOf(107)));
        EXPECT_TRUE(graphOpen ? w.connection.TimerMessen->enabled()
                              : w.connection.Timer_status->enabled());
    }
}

// --- selection handlers ---

struct ChoiceCase {
    const char* hardware;
    int tag;
    int chosen;  // entry index the user picks; -1 none
    const char* request;
    const char* selected;  // entry text afterwards; "" none
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.hardware << " tag " << c.tag << " entry " << c.chosen;
}

class ChoiceWrite : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceWrite, SendsTheEntryValueAndFollowsTheReply) {
    const ChoiceCase& c = GetParam();
    World w(c.hardware);
    ChoiceControl& box = choiceFor(w, c.tag);
    box.takeUserIndex(c.chosen);
    w.writer.choiceChanged(rowOf(c.tag));
    EXPECT_EQ(w.requests(), std::vector<std::string>{c.request});
    EXPECT_EQ(box.selectedText(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(Handlers, ChoiceWrite,
                         ::testing::Values(
                             // Radio groups: the entry's value; the reply selects.
                             ChoiceCase{"1000001", 120, 1, "$1200<CR>", "Off"},
                             ChoiceCase{"1000001", 121, 2, "$121250<CR>", "250 K"},
                             ChoiceCase{"1000001", 121, 0, "$1211000<CR>", "1 M"},
                             ChoiceCase{"1000001", 123, 1, "$12329<CR>", "29 Bit"},
                             ChoiceCase{"1000001", 124, 1, "$1241<CR>", "Float"},
                             ChoiceCase{"1000001", 125, 1, "$1251<CR>", "Motorola"},
                             // No selection sends no value; the stator's answer selects.
                             ChoiceCase{"1000001", 120, -1, "$120<CR>", "On"},
                             // Without a current output the stator keeps 4 - 20 mA and says so.
                             ChoiceCase{"1000001", 202, 0, "$2021<CR>", "4 - 20 mA"},
                             ChoiceCase{"1010001", 202, 0, "$2021<CR>", "0 - 20 mA"},
                             // Rate boxes: the period in ms.
                             ChoiceCase{"1000001", 149, 10, "$1490<CR>", "OFF"},
                             ChoiceCase{"1000001", 141, 2, "$1413<CR>", "333"},
                             ChoiceCase{"1000001", 173, 9, "$1731000<CR>", "1"},
                             ChoiceCase{"1000021", 141, 2, "$3563<CR>", "333"},
                             ChoiceCase{"1000021", 145, 4, "$35210<CR>", "100"},
                             ChoiceCase{"1002002", 141, 2, "$3563<CR>", "333"},
                             ChoiceCase{"1002002", 145, 4, "$14510<CR>", "100"},
                             // IIR filters: the index; the reply is the index.
                             ChoiceCase{"1000001", 180, 5, "$1805<CR>", "10 Hz"},
                             ChoiceCase{"1000001", 181, 6, "$1816<CR>", "1 Hz"},
                             // Averaging: the entry's text, "Off" as 0; the reply is not shown.
                             ChoiceCase{"1000001", 182, 2, "$18260<CR>", "60"},
                             ChoiceCase{"1000001", 183, 0, "$1830<CR>", "Off"},
                             // Output assignment: the table value; a matching reply selects.
                             ChoiceCase{"1000001", 196, 3, "$19611<CR>", "Speed A"},
                             ChoiceCase{"1000001", 196, 0, "$1960<CR>", "Torque 1 Filter A"},
                             ChoiceCase{"2001002", 197, 5, "$19713<CR>", "Torque 2 Filter B"},
                             // Output 3 and the voltage ranges: not evaluated.
                             ChoiceCase{"1000001", 198, 2, "$1984<CR>", "Status"},
                             ChoiceCase{"1000001", 198, 0, "$1980<CR>", "N.C."},
                             ChoiceCase{"1000001", 200, 4, "$200<CR>", " n/a"},
                             ChoiceCase{"1000001", 200, 2, "$2002<CR>", " 0V   to 10V"},
                             ChoiceCase{"2000002", 201, 1, "$2011<CR>", "-5V   to   5V"}));

TEST(ChoiceWrite, WithoutAnAnswerTheUsersChoiceStays) {
    for (const auto& [tag, chosen] :
         std::vector<std::pair<int, int>>{{121, 3}, {133, 2}, {180, 4}, {196, 5}, {202, 0}}) {
        World w;
        w.stator->faults().silent = true;
        ChoiceControl& box = choiceFor(w, tag);
        box.takeUserIndex(chosen);
        w.writer.choiceChanged(rowOf(tag));
        EXPECT_EQ(w.requests().size(), 1u) << tag;
        EXPECT_EQ(box.index(), chosen) << tag;
    }
}

TEST(ChoiceWrite, RowsWrittenElsewhereSendNothingHere) {
    World w;
    for (const int code : {204, 205, 109}) w.writer.choiceChanged(rowOf(code));
    EXPECT_TRUE(w.requests().empty());
}

// --- the current output ---

TEST(CurrentOutput, FirstRunOnlyAlignsTheControls) {
    World w("1010101");
    w.form.ComboBox12.select(2);
    w.form.Current.select(0);
    w.writer.CurrentClick();
    EXPECT_TRUE(w.requests().empty());
    EXPECT_EQ(w.form.ComboBox12.selectedText(), " n/a");
}

TEST(CurrentOutput, OnSavesTheOutputRangeAndOffRestoresIt) {
    World w("1010101");
    w.writer.SkipNextCurrentWrite = false;
    w.form.ComboBox12.select(2);
    w.form.Current.takeUserIndex(0);
    w.writer.CurrentClick();
    EXPECT_EQ(w.form.ComboBox12.selectedText(), " n/a");
    EXPECT_FALSE(w.form.ComboBox12.enabled());
    EXPECT_EQ(w.form.Current.selectedText(), "On");

    w.form.Current.takeUserIndex(1);
    w.writer.CurrentClick();
    EXPECT_EQ(w.form.ComboBox12.index(), 2);
    EXPECT_TRUE(w.form.ComboBox12.enabled());
    EXPECT_EQ(w.requests(), (std::vector<std::string>{"$2031<CR>", "$2030<CR>"}));
}

// --- Send All ---

// A form as read-all leaves it: every edit holds the stator's value, every
// box a selection.
void fillForm(ParameterWorld& w) {
    for (const ParameterRow& row : parameterRows()) {
        if (TextControl* edit = editOf(w.form, row))
            edit->setText(numberText(w.stator->parameters().value(row.code), row.decimals));
        if (ChoiceControl* box = choiceOf(w.form, row)) box->select(0);
    }
}

std::vector<int> sendAllCodes(int id3, int rate3, int id4, int rate4) {
    std::vector<int> codes = {103, 101, 102, 107, 109, 122, 191,   190,   193, 192, 195, 194,
                              120, 121, 123, 124, 125, 130, 134,   id3,   id4, 146, 150, 154,
                              158, 162, 166, 170, 133, 137, rate3, rate4, 149, 153, 157, 161,
                              165, 169, 173, 196, 197, 198, 200,   201,   180, 181, 182, 183};
    codes.push_back(ParameterWriter::kResetStatusCode);
    return codes;
}

TEST(SendAll, WritesTheWholeSetInOrderThenResetsTheStatus) {
    World w;
    fillForm(w);
    w.form.MaxSpeed.setText(" 6000 ");
    EXPECT_TRUE(w.writer.SendAll1Click().empty());
    EXPECT_EQ(requestedCodes(w), sendAllCodes(138, 141, 142, 145));
    const auto requests = w.requests();
    ASSERT_EQ(requests.size(), 49u);
    EXPECT_EQ(requests[4], "$1096000<CR>");
    EXPECT_EQ(requests.back(), "$053<ESC>");
    EXPECT_EQ(w.host.busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(w.host.messages.empty());
    EXPECT_TRUE(w.connection.Timer_status->enabled());
}

TEST(SendAll, TemperatureMessagesUseTheirCodes) {
    World w("1000021");
    fillForm(w);
    w.writer.SendAll1Click();
    EXPECT_EQ(requestedCodes(w), sendAllCodes(355, 356, 351, 352));
}

TEST(SendAll, SilentStatorStillGetsEveryRequest) {
    World w;
    fillForm(w);
    w.stator->faults().silent = true;
    w.writer.SendAll1Click();
    EXPECT_EQ(requestedCodes(w), sendAllCodes(138, 141, 142, 145));
    EXPECT_EQ(w.host.busy, (std::vector<bool>{true, false}));
}

TEST(SendAll, FieldsThatAreNoNumbersAreSkippedAndNamedOnce) {
    World w;
    fillForm(w);
    w.form.MaxSpeed.takeUserText("6000rpm");
    w.form.CanMessages[2].id.takeUserText("");
    const auto skipped = w.writer.SendAll1Click();
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0].row->code, 109);
    EXPECT_EQ(skipped[0].text, "6000rpm");
    EXPECT_EQ(skipped[1].row->code, 138);

    auto expected = sendAllCodes(138, 141, 142, 145);
    std::erase(expected, 109);
    std::erase(expected, 138);
    EXPECT_EQ(requestedCodes(w), expected);

    ASSERT_EQ(w.host.messages.size(), 1u);
    const std::string& message = w.host.messages[0];
    EXPECT_NE(message.find("Maximum speed: 6000rpm"), std::string::npos) << message;
    EXPECT_NE(message.find("CAN transmit identifier 3 (empty)"), std::string::npos) << message;
    EXPECT_EQ(w.form.MaxSpeed.text(), "6000rpm");
}

TEST(SendAll, LeavesOutWhatOnlyTheStatorOrOtherWindowsWrite) {
    World w("2011112");
    fillForm(w);
    w.writer.SendAll1Click();
    const auto codes = requestedCodes(w);
    for (const int notSent : {104, 105, 106, 108, 110, 111, 202, 203, 204, 205})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), notSent), 0) << notSent;
}

// What read-all shows, Send All writes back unchanged: the stator ends
// holding the set it started with.
TEST(SendAll, WritesBackWhatReadAllShowed) {
    for (const char* hardware : {"1000001", "2011112", "1000021"}) {
        World w(hardware);
        ReadAll(w.connection, w.form, w.host, w.writer).Button1Click();
        ASSERT_FALSE(w.connection.ResponseError) << hardware;
        std::vector<std::pair<int, double>> before;
        for (const auto& row : sim::stator::parameterTable())
            before.emplace_back(row.code, w.stator->parameters().value(row.code));
        w.stator->log().clear();

        EXPECT_TRUE(w.writer.SendAll1Click().empty()) << hardware;
        EXPECT_EQ(w.requests().size(), 49u) << hardware;
        for (const auto& [code, value] : before)
            EXPECT_EQ(w.stator->parameters().value(code), value) << hardware << " code " << code;
        EXPECT_TRUE(w.host.messages.empty()) << hardware;
    }
}

}  // namespace
}  // namespace torvex
