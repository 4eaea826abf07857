/*
 * Tests how a parameter set is saved to and loaded from INI files. On saving, each setting goes
 * under its plain key when it matches its default and under a key prefixed with "**" when it
 * differs. On loading, the plain key is read before the marked one, and selectors accept either an
 * index or an entry text. A fixture gives each test a temporary folder holding a defaults file, a
 * set file and a simulated ParameterWorld whose form is saved or loaded, and helpers write raw
 * text and read keys back through platform::IniFile. Parameterised suites pin single save rules
 * and single selector loads, round-trip tests check that sets load back and re-save byte for byte,
 * and the last two tests check the shipped defaults file against the simulated standard stator.
 */
#include "parameters/parameter_world.h"

#include "torvexconfig/parameters/parameter_files.h"
#include "torvexconfig/parameters/parameter_table.h"
#include "torvexconfig/parameters/read_all.h"

#include "platform/ini_file.h"
#include "platform/text_format.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace torvex {
namespace {

using BoxOf = std::function<ChoiceControl&(ParameterForm&)>;

// Maps a one-based CAN message number to its rate box: message 1 picks CanMessages[0] and message
// 11 picks CanMessages[10].
ChoiceControl& rateBox(ParameterForm& f, int message) {
    return f.CanMessages[static_cast<size_t>(message - 1)].rate;
}

// Each test gets a fresh temporary directory, so nothing written survives the test. dir_ is
// declared before defaults_ and file_, and members are initialised in declaration order, so at()
// already has a directory when those paths are built.
class ParameterFileTest : public ::testing::Test {
protected:
    // Builds a path inside the temporary directory; the file need not exist yet.
    std::string at(const char* name) const { return dir_.filePath(name).toStdString(); }

    void writeText(const std::string& path, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of the statement, so the text is
        // on disk before the next call reads it; any earlier content is replaced.
        std::ofstream(path) << text;
    }

    // Several tests never write defaults_, so save is expected to succeed when no defaults file
    // exists. The default hardware code is one that the range-two test expects to get no Tmin2 or
    // Tmax2.
    platform::Status save(const std::string& hardware = "1000001") {
        return ParameterFiles(w_.form).save(file_, defaults_, hardware);
    }

    // Matches the exact key, so the plain name and the "**"-marked name of a setting are told
    // apart.
    bool savedHas(const char* section, const std::string& key) const {
        for (const std::string& k : platform::IniFile(file_).sectionKeys(section))
            if (k == key) return true;
        return false;
    }

    // Reopens the file on every call, so it sees what the last save wrote. "<missing>" equals no
    // expected value here, so an absent key fails the comparison instead of matching an empty
    // string.
    std::string saved(const char* section, const std::string& key) const {
        return platform::IniFile(file_).readString(section, key, "<missing>");
    }

    QTemporaryDir dir_;
    // Path of the file that save compares against; tests write it only when a rule needs
    // particular defaults.
    std::string defaults_ = at("defaultConf.ini");
    // Path of the set file under test; one test repoints it to a folder that does not exist.
    std::string file_ = at("set.Q7x");
    // Simulated world whose form holds the controls being saved and loaded, and whose runtime and
    // request list show whether loading sent anything.
    ParameterWorld w_;
};

// --- saving ---

TEST_F(ParameterFileTest, SelectorIsMarkedWhenItsIndexIsNotTheDefault) {
    // Selectors are compared with the defaults by index but written as their entry text: index 0
    // against default 0 gives plain CurrentOUT=On, and against default 1 gives **CurrentOUT=On.
    w_.form.Current.select(0);  // "On"
    writeText(defaults_, "[Analogue]\nCurrentOUT=0\n");
    ASSERT_TRUE(save());
    EXPECT_EQ(saved("Analogue", "CurrentOUT"), "On");
    EXPECT_FALSE(savedHas("Analogue", "**CurrentOUT"));

    // The second save starts from no file, so its result does not depend on what the first save
    // wrote.
    std::remove(file_.c_str());
    writeText(defaults_, "[Analogue]\nCurrentOUT=1\n");
    ASSERT_TRUE(save());
    EXPECT_EQ(saved("Analogue", "**CurrentOUT"), "On");
    EXPECT_FALSE(savedHas("Analogue", "CurrentOUT"));
}

TEST_F(ParameterFileTest, BoxWithoutSelectionIsMarkedWithMinusOne) {
    // A box with no selection is written marked with the value -1, even with no defaults file at
    // all.
    w_.form.ComboBox11.select(ChoiceControl::kNone);
    w_.form.CANSpeed.select(ChoiceControl::kNone);
    ASSERT_TRUE(save());
    EXPECT_EQ(saved("Analogue", "**Out1"), "-1");
    EXPECT_EQ(saved("CAN", "**CANSpeed"), "-1");
    EXPECT_FALSE(savedHas("Analogue", "Out1"));
}

// One save rule: the defaults text to write, how to change the form, and the single key and value
// the saved file must hold. The test derives the oppositely marked name and checks that it is
// absent.
struct RuleCase {
    const char* name;
    const char* defaults;  // defaultConf.ini text
    // Runs on the fixture's form before saving.
    std::function<void(ParameterForm&)> set;
    const char* section;
    const char* key;  // the key written, "**" included
    const char* value;
};

// Lets gtest name each instantiated case by its name field in test output instead of printing raw
// bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// Each instantiated case is a separate fixture object, so every rule gets its own temporary
// folder.
class SaveRule : public ParameterFileTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(SaveRule, WritesThePlainOrTheMarkedKey) {
    const RuleCase& c = GetParam();
    writeText(defaults_, c.defaults);
    c.set(w_.form);
    ASSERT_TRUE(save());
    EXPECT_EQ(saved(c.section, c.key), c.value);
    const std::string key = c.key;
    // Flips the mark: for "**Tmin1" it checks "Tmin1", and for "CANSampleRate1" it checks
    // "**CANSampleRate1", so the setting must appear under only one name.
    const std::string other = key.rfind("**", 0) == 0 ? key.substr(2) : "**" + key;
    EXPECT_FALSE(savedHas(c.section, other)) << other;
}

// Defaults shared by the CAN cases: receive identifier 256 and rate text 100 for message 1.
const char* kCanDefaults = "[CAN]\nCANReceiveIdentifier=256\nCANSampleRate1=100\n";

// Rate boxes compare their entry text with the defaults text, so index 4, whose text matches
// "100", is plain, while index 10 is written marked as "OFF"; no selection writes an empty marked
// value. Filters compare by index but write the entry text. An empty transmit id with no default
// counts as the default.
INSTANTIATE_TEST_SUITE_P(
    Rules, SaveRule,
    ::testing::Values(
        // Alarm limits against the rated value.
        RuleCase{"min at rated", "",
                 [](ParameterForm& f) {
                     // The alarm minimum is the default when it equals the negated rated torque:
                     // -2000 against 2000 gives plain Tmin1, while -1500 or an empty text is
                     // marked.
                     f.RatedTorque1.setText("2000");
                     f.E_AlarmMin1.setText("-2000");
                 },
                 "ALARM", "Tmin1", "-2000"},
        RuleCase{"min not rated", "",
                 [](ParameterForm& f) {
                     f.RatedTorque1.setText("2000");
                     f.E_AlarmMin1.setText("-1500");
                 },
                 "ALARM", "**Tmin1", "-1500"},
        RuleCase{"min empty", "",
                 [](ParameterForm& f) {
                     f.RatedTorque1.setText("2000");
                     f.E_AlarmMin1.setText("");
                 },
                 "ALARM", "**Tmin1", ""},
        // A value as the stator returned it, padded, is still the default.
        RuleCase{"max padded", "",
                 [](ParameterForm& f) {
                     f.RatedTorque1.setText("2000");
                     // The padded text "    2000" still equals the rated 2000 and is written
                     // trimmed.
                     f.E_AlarmMax1.setText("    2000");
                 },
                 "ALARM", "Tmax1", "2000"},
        RuleCase{"speed min at max speed", "",
                 [](ParameterForm& f) {
                     // The speed limits follow the same rule against MaxSpeed: -15000 against
                     // 15000 is plain, and an empty MaxSpeed leaves Nmax marked and empty.
                     f.MaxSpeed.setText("15000");
                     f.Edit37.setText("-15000");
                 },
                 "ALARM", "Nmin", "-15000"},
        RuleCase{"max speed empty", "", [](ParameterForm& f) { f.MaxSpeed.setText(""); }, "ALARM",
                 "**Nmax", ""},
        // Texts against the defaults file.
        RuleCase{"receive id default", kCanDefaults,
                 [](ParameterForm& f) { f.ReceiveIdentifier.setText("256"); }, "CAN",
                 "CANReceiveIdentifier", "256"},
        RuleCase{"receive id padded", kCanDefaults,
                 [](ParameterForm& f) { f.ReceiveIdentifier.setText("     256"); }, "CAN",
                 "CANReceiveIdentifier", "256"},
        RuleCase{"receive id changed", kCanDefaults,
                 [](ParameterForm& f) { f.ReceiveIdentifier.setText("300"); }, "CAN",
                 "**CANReceiveIdentifier", "300"},
        RuleCase{"transmit id empty both", "",
                 [](ParameterForm& f) { f.CanMessages[1].id.setText(""); }, "CAN", "CANTransmitt2",
                 ""},
        // Rate boxes by their text, never empty.
        RuleCase{"rate default", kCanDefaults, [](ParameterForm& f) { rateBox(f, 1).select(4); },
                 "CAN", "CANSampleRate1", "100"},
        RuleCase{"rate changed", kCanDefaults, [](ParameterForm& f) { rateBox(f, 1).select(10); },
                 "CAN", "**CANSampleRate1", "OFF"},
        RuleCase{"rate none", "",
                 [](ParameterForm& f) { rateBox(f, 2).select(ChoiceControl::kNone); }, "CAN",
                 "**CANSampleRate2", ""},
        // The filters by index; the entry's text is saved.
        RuleCase{"filter default", "[FILTER]\nA=3\n",
                 [](ParameterForm& f) { f.ComboFilterA.select(3); }, "FILTER", "A", "100 Hz"},
        RuleCase{"filter changed", "[FILTER]\nA=3\n",
                 [](ParameterForm& f) { f.ComboFilterA.select(5); }, "FILTER", "**A", "10 Hz"}));

// Tmin2 and Tmax2 are written only for the codes this table marks true; the others, including a
// code too short to match, get neither, and Tmin1 is written for every listed code. Only the
// marked names are checked, matching the world's initial limits.
TEST_F(ParameterFileTest, RangeTwoLimitsOnlyForStatorsWithTwoRanges) {
    for (const auto& [hardware, written] : std::vector<std::pair<const char*, bool>>{
             {"1000001", false}, {"1001001", true}, {"1002001", true}, {"100", false}}) {
        // Each code starts from no file, because saving over a file keeps keys it does not write,
        // and a two-range code's Tmin2 would otherwise remain for the codes after it.
        std::remove(file_.c_str());
        ASSERT_TRUE(save(hardware));
        EXPECT_EQ(savedHas("ALARM", "**Tmin2"), written) << hardware;
        EXPECT_EQ(savedHas("ALARM", "**Tmax2"), written) << hardware;
        EXPECT_TRUE(savedHas("ALARM", "**Tmin1")) << hardware;
    }
}

// A two-range code is used so that Tmin2 and Tmax2 appear. Each non-blank line is reduced to its
// section header or its key name with any "**" stripped, then compared with the table's order.
TEST_F(ParameterFileTest, KeysAreWrittenInTheTablesOrder) {
    ASSERT_TRUE(save("1001001"));
    std::ifstream in(file_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        line = platform::trim(line);
        if (line.empty()) continue;
        const auto eq = line.find('=');
        // A line without '=' is kept whole, which is how section headers such as "[CAN]" pass into
        // the list.
        std::string name = eq == std::string::npos ? line : platform::trim(line.substr(0, eq));
        if (name.rfind("**", 0) == 0) name = name.substr(2);
        lines.push_back(name);
    }
    std::vector<std::string> expected = {"[TestReport]",
                                         "SerialNumber",
                                         "SerialNumberS",
                                         "RatedTorque1",
                                         "Sensitivity1 clockwise",
                                         "Sensitivity1 anticlockwise",
                                         "RatedTorque2",
                                         "Sensitivity2 clockwise",
                                         "Sensitivity2 anticlockwise",
                                         "Impulse Speed Sensor",
                                         "Impulse Speed Sensor ind.",
                                         "Max Speed",
                                         "[Analogue]",
                                         "Out1",
                                         "Out2",
                                         "Out3",
                                         "Out1_range",
                                         "Out2_range",
                                         "CurrentOUT",
                                         "CurrentRange",
                                         "[CAN]",
                                         "CANONOFF",
                                         "CANReceiveIdentifier",
                                         "CANSpeed",
                                         "CANIdentifier",
                                         "CANFormat",
                                         "CANFormat2"};
    // All eleven transmit ids come as one block, then all eleven rates, not interleaved per
    // message.
    for (int k = 1; k <= 11; ++k) expected.push_back("CANTransmitt" + std::to_string(k));
    for (int k = 1; k <= 11; ++k) expected.push_back("CANSampleRate" + std::to_string(k));
    for (const char* key : {"[FILTER]", "A", "B", "C", "D", "[ALARM]", "Tmin1", "Tmax1", "Tmin2",
                            "Tmax2", "Nmin", "Nmax"})
        expected.emplace_back(key);
    EXPECT_EQ(lines, expected);
}

// Keys the save does not own, such as Comment and the whole [Mine] section, stay as they were,
// while owned keys like SerialNumberS are updated in the same file.
TEST_F(ParameterFileTest, SavingOverAFileKeepsWhatItDoesNotWrite) {
    writeText(file_, "[TestReport]\nComment=bench 4\n[Mine]\nx=1\n");
    w_.form.SerialNoS.setText("20001");
    ASSERT_TRUE(save());
    EXPECT_EQ(saved("TestReport", "Comment"), "bench 4");
    EXPECT_EQ(saved("Mine", "x"), "1");
    EXPECT_EQ(saved("TestReport", "SerialNumberS"), "20001");
}

// The folder does not exist, so writing fails, and the failure reason must name the file.
TEST_F(ParameterFileTest, AFileThatCannotBeWrittenIsReported) {
    file_ = at("no-such-folder/set.Q7x");
    const platform::Status status = save();
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.reason().find("set.Q7x"), std::string::npos) << status.reason();
}

TEST_F(ParameterFileTest, ALineBreakInATextStartsNoKeyOfItsOwn) {
    writeText(defaults_, "[CAN]\nCANSpeed=1\n");
    w_.form.CANSpeed.select(1);
    // Line breaks in a text must not start new lines in the file: each break character becomes a
    // space, so "\r\n" gives two spaces. The injected CANSpeed=0 stays inside the identifier's
    // value, while the real CANSpeed at default index 1 is written plain as "500 K".
    w_.form.ReceiveIdentifier.setText("300\r\n[CAN]\nCANSpeed=0");
    ASSERT_TRUE(save());
    EXPECT_EQ(saved("CAN", "CANSpeed"), "500 K");
    EXPECT_EQ(saved("CAN", "**CANReceiveIdentifier"), "300  [CAN] CANSpeed=0");
}

// --- loading ---

TEST_F(ParameterFileTest, MissingKeysTakeTheirDefaults) {
    // A file holding only an empty section still loads, and every control takes its built-in
    // default: the listed boxes go to index 1, the identifier and format boxes to 0, and the
    // range-two and message-11 texts stay empty.
    writeText(file_, "[TestReport]\n");
    ParameterForm& f = w_.form;
    ASSERT_TRUE(ParameterFiles(f).load(file_));
    const std::vector<std::pair<TextControl*, const char*>> texts = {
        {&f.SerialNo, "9999"},         {&f.SerialNoS, "9999"},
        {&f.RatedTorque1, "2000"},     {&f.Sensitivity1P, "10.0"},
        {&f.Sensitivity1N, "10.01"},   {&f.RatedTorque2, ""},
        {&f.Sensitivity2P, ""},        {&f.Sensitivity2N, ""},
        {&f.ImpRev, "1024"},           {&f.ImpRev2, "60"},
        {&f.MaxSpeed, "10000"},        {&f.ReceiveIdentifier, "300"},
        {&f.CanMessages[0].id, "304"}, {&f.CanMessages[10].id, ""},
        {&f.E_AlarmMin1, "-1000"},     {&f.E_AlarmMin2, "-1000"},
        {&f.E_AlarmMax1, "1000"},      {&f.E_AlarmMax2, "1000"},
        {&f.Edit37, "-10000"},         {&f.Edit38, "10000"}};
    for (const auto& [control, text] : texts) EXPECT_EQ(control->text(), text);
    for (ChoiceControl* box :
         {&f.ComboBox11, &f.ComboBox13, &f.ComboBox15, &f.ComboBox12, &f.ComboBox14, &f.Current,
          &f.Current_range, &f.CANONOFF, &f.CANSpeed, &f.ComboFilterA, &f.ComboFilterB,
          &f.ComboFilterC, &f.ComboFilterD, &rateBox(f, 1), &rateBox(f, 11)})
        EXPECT_EQ(box->index(), 1);
    for (ChoiceControl* box : {&f.Identifier, &f.CAN_Format, &f.CAN_Format2})
        EXPECT_EQ(box->index(), 0);
}

// One selector load: a single key=value line written into a set file, and the index the box must
// end at.
struct LoadCase {
    const char* section;
    const char* key;
    const char* value;
    // Picks the box from whichever form the test loads into.
    BoxOf box;
    int index;
};

// Names each case by the exact line it writes, so failures show the file input.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << "[" << c.section << "] " << c.key << "=\"" << c.value << "\"";
}

class LoadSelector : public ParameterFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSelector, IndexOrEntryTextElseTheDefault) {
    const LoadCase& c = GetParam();
    // The file holds only this one key, so every other control falls back to its default.
    writeText(file_, std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    ASSERT_TRUE(ParameterFiles(w_.form).load(file_));
    EXPECT_EQ(c.box(w_.form).index(), c.index);
}

// Wraps a pointer to a ParameterForm member, so a case can name its box before any form exists.
BoxOf member(ChoiceControl ParameterForm::*m) {
    return [m](ParameterForm& f) -> ChoiceControl& { return f.*m; };
}
BoxOf rate(int message) {
    return [message](ParameterForm& f) -> ChoiceControl& { return rateBox(f, message); };
}

// An entry text wins over reading the value as an index: "10" selects rate entry 7, not index 10,
// and "60" selects filter entry 2. Only an integer that matches no entry text is an index, and one
// outside the box's entries, such as 12 or -1, leaves no selection. Extra spaces, as in "Long "
// and " 0V   to 10V", still match. An empty value selects filter B's entry 7 but sends filter A to
// its default.
INSTANTIATE_TEST_SUITE_P(
    Values, LoadSelector,
    ::testing::Values(
        // A decimal integer that names no entry is the index; one the box
        // lacks leaves none.
        LoadCase{"Analogue", "Out1", "2", member(&ParameterForm::ComboBox11), 2},
        LoadCase{"CAN", "CANSampleRate1", "3", rate(1), 3},
        LoadCase{"CAN", "CANSampleRate1", "12", rate(1), ChoiceControl::kNone},
        LoadCase{"Analogue", "Out2", "-1", member(&ParameterForm::ComboBox13),
                 ChoiceControl::kNone},
        // Number entries are saved as their texts and come back as them.
        LoadCase{"CAN", "CANSampleRate1", "10", rate(1), 7},
        LoadCase{"CAN", "CANSampleRate1", "20", rate(1), 6},
        LoadCase{"CAN", "CANSampleRate11", "500", rate(11), 1},
        LoadCase{"FILTER", "C", "60", member(&ParameterForm::ComboFilterC), 2},
        // An entry's text, as saving writes it, selects that entry.
        LoadCase{"Analogue", "CurrentOUT", "On", member(&ParameterForm::Current), 0},
        LoadCase{"CAN", "CANSpeed", "1 M", member(&ParameterForm::CANSpeed), 0},
        LoadCase{"CAN", "CANFormat", "Long ", member(&ParameterForm::CAN_Format), 0},
        LoadCase{"Analogue", "Out1_range", " 0V   to 10V", member(&ParameterForm::ComboBox12), 2},
        LoadCase{"Analogue", "Out1", "Torque 1 Filter A", member(&ParameterForm::ComboBox11), 1},
        LoadCase{"CAN", "CANSampleRate3", "OFF", rate(3), 10},
        LoadCase{"FILTER", "B", "", member(&ParameterForm::ComboFilterB), 7},
        // Anything else: the key's default.
        LoadCase{"CAN", "CANSpeed", "fast", member(&ParameterForm::CANSpeed), 1},
        LoadCase{"CAN", "CANIdentifier", "12 Bit", member(&ParameterForm::Identifier), 0},
        LoadCase{"FILTER", "A", "", member(&ParameterForm::ComboFilterA), 1}));

// A marked key is read only when its plain name is absent; when both exist, as for CANSpeed, the
// plain key wins.
TEST_F(ParameterFileTest, MarkedKeysLoadWhenThePlainOneIsMissing) {
    writeText(file_,
              "[Analogue]\n**Out1=Speed A\n[CAN]\n**CANReceiveIdentifier=999\nCANSpeed=1 M\n"
              "**CANSpeed=250 K\n[ALARM]\n**Tmin1=-5\n");
    ASSERT_TRUE(ParameterFiles(w_.form).load(file_));
    EXPECT_EQ(w_.form.ComboBox11.selectedText(), "Speed A");
    EXPECT_EQ(w_.form.ReceiveIdentifier.text(), "999");
    EXPECT_EQ(w_.form.E_AlarmMin1.text(), "-5");
    EXPECT_EQ(w_.form.CANSpeed.selectedText(), "1 M");  // the plain key first
}

// Saving over an older file removes the setting's other name. CANSpeed at index 2 against default
// 0 writes **CANSpeed and drops the plain key, and an identifier back at its default drops
// **CANReceiveIdentifier. Otherwise the stale plain CANSpeed would win on load.
TEST_F(ParameterFileTest, SavingOverAnOlderSaveKeepsOneNamePerSetting) {
    writeText(defaults_, "[CAN]\nCANSpeed=0\nCANReceiveIdentifier=256\n");
    writeText(file_, "[CAN]\nCANSpeed=1 M\n**CANReceiveIdentifier=999\n");
    w_.form.CANSpeed.select(2);
    w_.form.ReceiveIdentifier.setText("256");
    ASSERT_TRUE(save());
    EXPECT_FALSE(savedHas("CAN", "CANSpeed"));
    EXPECT_EQ(saved("CAN", "**CANSpeed"), "250 K");
    EXPECT_FALSE(savedHas("CAN", "**CANReceiveIdentifier"));

    ParameterWorld other;
    ASSERT_TRUE(ParameterFiles(other.form).load(file_));
    EXPECT_EQ(other.form.CANSpeed.selectedText(), "250 K");
    EXPECT_EQ(other.form.ReceiveIdentifier.text(), "256");
}

// Gives every table text a distinct number (501, 502, ...) and changes many boxes, then saves
// against defaults that differ almost everywhere, so most keys are marked. It then checks that the
// load matches and that a second save reproduces the file.
TEST_F(ParameterFileTest, ChangedSettingsLoadBackAsSaved) {
    ParameterForm& f = w_.form;
    int n = 0;
    for (const ParameterRow& row : parameterRows()) {
        if (row.code == 98 || row.code == 99) continue;  // not in the file
        if (TextControl* edit = editOf(f, row)) edit->setText(std::to_string(500 + ++n));
    }
    // k % 10 gives indices 1 to 9, then 0 for message 10 and 1 for message 11, so neighbouring
    // messages differ.
    for (int k = 1; k <= ParameterForm::kCanMessages; ++k) rateBox(f, k).select(k % 10);
    f.ComboFilterC.select(2);  // "60"
    f.ComboFilterD.select(6);  // "2"
    f.CANSpeed.select(2);
    f.Current.select(0);
    f.ComboBox12.select(3);
    // Defaults the set differs from nearly everywhere: most keys are marked.
    writeText(defaults_, "[CAN]\nCANSpeed=1\nCANSampleRate1=OFF\n[FILTER]\nC=0\n");
    ASSERT_TRUE(save("1001001"));

    ParameterWorld other;
    ASSERT_TRUE(ParameterFiles(other.form).load(file_));
    for (const ParameterRow& row : parameterRows()) {
        // Rows 204 and 205 are left out of both the text and the box comparisons here.
        if (row.code == 98 || row.code == 99 || row.code == 204 || row.code == 205) continue;
        if (TextControl* edit = editOf(f, row)) {
            EXPECT_EQ(editOf(other.form, row)->text(), edit->text()) << row.code;
        }
        if (ChoiceControl* box = choiceOf(f, row)) {
            EXPECT_EQ(choiceOf(other.form, row)->selectedText(), box->selectedText()) << row.code;
        }
    }
    // Saved again from what it loaded, the file comes out byte for byte.
    const std::string again = at("again.Q7x");
    // Saving the loaded form with the same defaults and hardware code must give the same bytes,
    // which also pins key order and formatting.
    ASSERT_TRUE(ParameterFiles(other.form).save(again, defaults_, "1001001"));
    // Reads a whole file into one string, so the comparison includes line endings.
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_EQ(slurp(again), slurp(file_));
}

TEST_F(ParameterFileTest, LoadingSendsNothingAndRunsNoHandler) {
    // ComboBox12 is moved off its default first. The file has no Out1_range key, so the load must
    // put it back on default 1, not on the entry the current output's handler would choose.
    w_.form.ComboBox12.select(2);
    writeText(file_, "[Analogue]\nCurrentOUT=0\n[CAN]\nCANSpeed=0\nCANSampleRate1=3\n");
    ASSERT_TRUE(ParameterFiles(w_.form).load(file_));
    EXPECT_EQ(w_.form.Current.selectedText(), "On");
    EXPECT_EQ(w_.form.CANSpeed.selectedText(), "1 M");
    // The current output's handler would have shown " n/a".
    EXPECT_EQ(w_.form.ComboBox12.index(), 1);
    // Advances the simulated runtime by 1000 so that any queued send would come due; none may have
    // been requested.
    w_.runtime.advance(1000);
    EXPECT_TRUE(w_.requests().empty());
}

TEST_F(ParameterFileTest, AFileThatDoesNotExistChangesNothing) {
    // A failed load must leave the form unchanged, so the value set beforehand stays.
    w_.form.MaxSpeed.setText("6000");
    const platform::Status status = ParameterFiles(w_.form).load(at("missing.Q7x"));
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(w_.form.MaxSpeed.text(), "6000");
}

// The opposite of the changed-settings test: every value is made equal to its default, so the
// saved file must contain no "**" at all. The load must then restore every text and box index
// without sending any request.
TEST_F(ParameterFileTest, ASavedSetLoadsBackAsSaved) {
    ParameterForm& f = w_.form;
    int n = 0;
    for (const ParameterRow& row : parameterRows()) {
        if (row.code == 98 || row.code == 99) continue;  // not in the file
        if (TextControl* edit = editOf(f, row)) edit->setText(std::to_string(100 + ++n));
    }
    // Limits at the rated values, so every key is the plain one.
    f.E_AlarmMin1.setText("-" + f.RatedTorque1.text());
    f.E_AlarmMax1.setText(f.RatedTorque1.text());
    f.E_AlarmMin2.setText("-" + f.RatedTorque2.text());
    f.E_AlarmMax2.setText(f.RatedTorque2.text());
    f.Edit37.setText("-" + f.MaxSpeed.text());
    f.Edit38.setText(f.MaxSpeed.text());
    // Boxes whose entries are words: their texts come back as the same entry.
    std::string defaults = "[Analogue]\n";
    for (const char* key :
         {"Out1", "Out2", "Out3", "Out1_range", "Out2_range", "CurrentOUT", "CurrentRange"})
        defaults += std::string(key) + "=1\n";
    defaults += "[CAN]\nCANONOFF=1\nCANSpeed=1\nCANIdentifier=1\nCANFormat=1\nCANFormat2=1\n";
    // Text defaults are copied from the form's own texts, so the receive and transmit identifiers
    // compare equal.
    defaults += "CANReceiveIdentifier=" + f.ReceiveIdentifier.text() + "\n";
    for (int k = 1; k <= 11; ++k) {
        defaults +=
            "CANTransmitt" + std::to_string(k) + "=" + f.CanMessages[k - 1].id.text() + "\n";
        // Each rate defaults to OFF and its box is set to index 10, the entry the save rules write
        // as "OFF".
        defaults += "CANSampleRate" + std::to_string(k) + "=OFF\n";
        rateBox(f, k).select(10);
    }
    // Filters A and B default to index 1 and C and D to 0, matching the selections made below.
    defaults += "[FILTER]\nA=1\nB=1\nC=0\nD=0\n";
    writeText(defaults_, defaults);
    for (ChoiceControl* box :
         {&f.ComboBox11, &f.ComboBox13, &f.ComboBox15, &f.ComboBox12, &f.ComboBox14, &f.Current,
          &f.Current_range, &f.CANONOFF, &f.CANSpeed, &f.Identifier, &f.CAN_Format, &f.CAN_Format2,
          &f.ComboFilterA, &f.ComboFilterB})
        box->select(1);
    f.ComboFilterC.select(0);
    f.ComboFilterD.select(0);
    ASSERT_TRUE(save("1001001"));

    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    // A "**" anywhere means that some setting was judged different from its default.
    EXPECT_EQ(text.str().find("**"), std::string::npos) << text.str();

    ParameterWorld other;
    ASSERT_TRUE(ParameterFiles(other.form).load(file_));
    for (const ParameterRow& row : parameterRows()) {
        if (row.code == 98 || row.code == 99) continue;
        if (TextControl* edit = editOf(f, row)) {
            EXPECT_EQ(editOf(other.form, row)->text(), edit->text()) << row.code;
        }
        if (row.code == 204 || row.code == 205) continue;  // other windows
        if (ChoiceControl* box = choiceOf(f, row)) {
            EXPECT_EQ(choiceOf(other.form, row)->index(), box->index()) << row.code;
        }
    }
    EXPECT_TRUE(other.requests().empty());
}

// --- the shipped defaults ---

// The factory defaults file describes the standard stator as it leaves the
// factory: each default, turned into the value its control sends, is the
// value the simulated standard stator holds.
TEST(ShippedDefaults, DescribeTheStandardStator) {
    // SHIPPED_DEFAULTS names the shipped defaults file; if it is missing, the test stops instead
    // of comparing every key's -1 fallback.
    const platform::IniFile shipped(SHIPPED_DEFAULTS);
    ASSERT_TRUE(shipped.exists()) << SHIPPED_DEFAULTS;
    ParameterWorld w;
    const auto& stator = w.stator->parameters();
    // Turns a box's stored index into the value its control sends, via the value map's rows. An
    // absent or out-of-range index fails both bounds checks and yields -1.0.
    const auto byIndex = [&](const char* section, const char* key, const ValueMap& map) {
        const long index = shipped.readInteger(section, key, -1);
        EXPECT_GE(index, 0) << key;
        EXPECT_LT(index, static_cast<long>(map.rows.size())) << key;
        return index >= 0 && index < static_cast<long>(map.rows.size())
                   ? map.rows[static_cast<size_t>(index)].second
                   : -1.0;
    };
    // Each line pairs a defaults key with the stator parameter code that its control sends.
    EXPECT_EQ(byIndex("CAN", "CANONOFF", onOffMap()), stator.value(120));
    EXPECT_EQ(byIndex("CAN", "CANSpeed", canSpeedMap()), stator.value(121));
    EXPECT_EQ(byIndex("CAN", "CANIdentifier", idLengthMap()), stator.value(123));
    EXPECT_EQ(byIndex("CAN", "CANFormat", canFormatMap()), stator.value(124));
    EXPECT_EQ(byIndex("CAN", "CANFormat2", byteOrderMap()), stator.value(125));
    EXPECT_EQ(byIndex("Analogue", "CurrentOUT", onOffMap()), stator.value(203));
    EXPECT_EQ(byIndex("Analogue", "CurrentRange", currentRangeMap()), stator.value(202));
    EXPECT_EQ(byIndex("Analogue", "Out1_range", voltageRangeMap()), stator.value(200));
    EXPECT_EQ(byIndex("Analogue", "Out2_range", voltageRangeMap()), stator.value(201));
    EXPECT_EQ(byIndex("FILTER", "C", averagingMap()), stator.value(182));
    EXPECT_EQ(byIndex("FILTER", "D", averagingMap()), stator.value(183));
    // Filters A and B are compared as raw stored numbers, with no map between.
    EXPECT_EQ(shipped.readInteger("FILTER", "A", -1), stator.value(180));
    EXPECT_EQ(shipped.readInteger("FILTER", "B", -1), stator.value(181));
    // Output lists of the standard build: output 1 "Torque 1 Filter A",
    // "Speed A"; output 3 "Temperature Stator", "Status".
    EXPECT_EQ(shipped.readInteger("Analogue", "Out1", -1), 0);
    EXPECT_EQ(stator.value(196), *outputAssignmentTable().valueOf("Torque 1 Filter A"));
    EXPECT_EQ(shipped.readInteger("Analogue", "Out3", -1), 1);
    EXPECT_EQ(stator.value(198), *output3Map().valueOf("Status"));

    // Identifiers are stored as decimal text, so they are compared with the parameter formatted
    // with no decimals.
    EXPECT_EQ(shipped.readString("CAN", "CANReceiveIdentifier", ""),
              numberText(stator.value(122), 0));
    for (int k = 1; k <= ParameterForm::kCanMessages; ++k) {
        const std::string n = std::to_string(k);
        // Message k's transmit id is parameter 126 + 4k: 130 for message 1 and 170 for message 11.
        EXPECT_EQ(shipped.readString("CAN", "CANTransmitt" + n, ""),
                  numberText(stator.value(126 + 4 * k), 0))
            << k;
        // Rates are stored as entry text, so they go through the sample-rate table to get the
        // period; message 1's period is parameter 133.
        const auto period =
            sampleRateTable().valueOf(shipped.readString("CAN", "CANSampleRate" + n, ""));
        ASSERT_TRUE(period.has_value()) << k;
        EXPECT_EQ(*period, stator.value(k == 11 ? 173 : 129 + 4 * k)) << k;
    }
}

// A standard stator read fresh is saved against the shipped defaults with
// only what differs from them marked: its alarm limits, which are not at the
// rated values, and output 2 and its range, which that build does not have
// (no selection).
TEST(ShippedDefaults, MarkOnlyWhatAStandardStatorHasOfItsOwn) {
    ParameterWorld w;
    // Reads every parameter from the simulated stator into the form, as the read-all button does.
    // The result is then saved against the shipped defaults with the hardware code the connection
    // reported.
    ReadAll(w.connection, w.form, w.host, w.writer).Button1Click();
    ASSERT_FALSE(w.connection.ResponseError);
    QTemporaryDir dir;
    const std::string path = dir.filePath("standard.Q7x").toStdString();
    ASSERT_TRUE(ParameterFiles(w.form).save(path, SHIPPED_DEFAULTS, w.connection.HardwareCode));

    const platform::IniFile saved(path);
    std::vector<std::string> marked;
    // Collects marked keys in section order and file order, so the expected list also pins their
    // order.
    for (const char* section : {"TestReport", "Analogue", "CAN", "FILTER", "ALARM"})
        for (const std::string& key : saved.sectionKeys(section))
            if (key.rfind("**", 0) == 0) marked.push_back(key);
    // Output 2 of a one-output stator shows "N.C.", entry 0 as in the defaults;
    // its range box has no selection.
    EXPECT_EQ(marked, (std::vector<std::string>{"**Out2_range", "**Tmin1", "**Tmax1", "**Nmin"}));
}

}  // namespace
}  // namespace torvex
