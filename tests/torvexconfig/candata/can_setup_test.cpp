/*
 * Exercises CanSetup on a CanSetupWorld, which holds the form, parameters whose message k has
 * identifier 416 + k - 1, a FakeCanGraph and a file in a temporary directory. Choosing a preset in
 * a row calls ComboBox100Change, which fills the row from the transmit identifiers and falls back
 * when a message is disabled. FormCreate reads the options file into the rows and options and then
 * hands every channel and the graph settings to the graph. BitBtn1Click (Apply) writes rows and
 * options back, keeps the axis sections and re-sends every channel. CanOptionsFile stores the axis
 * limits and span on its own.
 */
#include "can_setup_world.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>
#include <cstdio>

namespace {

using torvex::CanChannelRow;
using torvex::CanSetupForm;
using torvex::ChoiceControl;
using torvex::kCanChannels;

// What a preset may change in a row.
struct RowState {
    // The axis field holds the YAxis choice's text, like byte.
    std::string identifier, name, byte, multiplier, axis;
};

RowState stateOf(const CanChannelRow& row) {
    return {row.Identifier.text(), row.CustomName.text(), row.Byte.selectedText(),
            row.Multiplier.text(), row.YAxis.selectedText()};
}

// Values no preset writes itself; a case expecting these shows the preset left the row alone.
const RowState kUntouched{"999", "mine", "", "2", ""};

struct PresetCase {
    const char* value;
    int row;
    // Message number, counted from 1, that is switched off before the preset is chosen.
    int disabledMessage;  // 0: all enabled
    RowState expected;
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << c.value << " row " << c.row << " disabled message " << c.disabledMessage;
}

class PresetTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetTest, FillsTheRowFromTheTransmitIdentifiers) {
    const PresetCase& c = GetParam();
    CanSetupWorld world;
    // Disabling a message sends the preset to its fallback. For example, Torque1 Filter A takes
    // message 1 (416), or message 7 (422) when message 1 is off.
    if (c.disabledMessage) world.message(c.disabledMessage).setEnabled(false);
    CanChannelRow& row = world.form.rows[static_cast<size_t>(c.row)];
    row.Identifier.setText(kUntouched.identifier);
    row.CustomName.setText(kUntouched.name);
    row.Multiplier.setText(kUntouched.multiplier);

    ASSERT_TRUE(row.Value.selectText(c.value));
    // The handler is called directly with the row index, as the combo box's change event would.
    world.setup.ComboBox100Change(c.row);

    const RowState got = stateOf(row);
    EXPECT_EQ(got.identifier, c.expected.identifier);
    EXPECT_EQ(got.name, c.expected.name);
    EXPECT_EQ(got.byte, c.expected.byte);
    EXPECT_EQ(got.multiplier, c.expected.multiplier);
    EXPECT_EQ(got.axis, c.expected.axis);
    // The preset stays selected in the row, including when nothing was filled.
    EXPECT_EQ(row.Value.selectedText(), c.value);
}

// Message k has identifier 416 + k - 1.
INSTANTIATE_TEST_SUITE_P(
    Presets, PresetTest,
    ::testing::Values(
        PresetCase{"Torque1 Filter A",
                   0,
                   0,
                   {"416", "Torque1 FilterA / Nm", "Byte4-7", "0.001", "Torque"}},
        PresetCase{"Torque1 Filter A",
                   0,
                   1,
                   {"422", "Torque1 FilterA / Nm", "Byte4-7", "0.001", "Torque"}},
        PresetCase{"Torque1 Filter B",
                   4,
                   0,
                   {"417", "Torque1 FilterB / Nm", "Byte4-7", "0.001", "Torque"}},
        PresetCase{"Torque1 Filter B",
                   4,
                   2,
                   {"423", "Torque1 FilterB / Nm", "Byte4-7", "0.001", "Torque"}},
        PresetCase{"Torque2 Filter A",
                   15,
                   0,
                   {"418", "Torque2 FilterA / Nm", "Byte4-7", "0.001", "Torque"}},
        PresetCase{"Torque2 Filter A", 15, 3, kUntouched},
        PresetCase{"Torque2 Filter B",
                   7,
                   0,
                   {"419", "Torque2 FilterB / Nm", "Byte4-7", "0.001", "Torque"}},
        PresetCase{"Torque2 Filter B", 7, 4, kUntouched},
        PresetCase{"Speed A ind.", 1, 0, {"422", "Speed A / rpm", "Byte0-3", "0.1", "Speed"}},
        PresetCase{"Speed A ind.", 1, 7, {"423", "Speed A / rpm", "Byte0-3", "0.1", "Speed"}},
        PresetCase{"Speed B mag/opt", 2, 0, {"416", "Speed B / rpm", "Byte0-3", "0.1", "Speed"}},
        PresetCase{"Speed B mag/opt", 2, 1, {"417", "Speed B / rpm", "Byte0-3", "0.1", "Speed"}},
        PresetCase{"Temperature Stator",
                   9,
                   0,
                   {"426", "Temperature / °C", "Byte4-7", "0.001", "Temperature"}},
        PresetCase{"Temperature Stator", 9, 11, kUntouched}, PresetCase{"Custom", 3, 0, kUntouched},
        PresetCase{"", 3, 0, kUntouched}));

TEST(CanSetupPresets, ADisabledFallbackIsStillTaken) {
    // "else Edit7": the fallback is read whatever its own state.
    CanSetupWorld world;
    // Both message 1 and its fallback, message 7, are off, yet the row still gets 422.
    world.message(1).setEnabled(false);
    world.message(7).setEnabled(false);
    world.form.rows[0].Value.selectText("Torque1 Filter A");
    world.setup.ComboBox100Change(0);
    EXPECT_EQ(world.form.rows[0].Identifier.text(), "422");
}

TEST(CanSetupCreate, WithoutAFileEveryRowTakesTheDefaultsAndIsOff) {
    CanSetupWorld world;
    world.setup.FormCreate();

    for (int i = 0; i < kCanChannels; ++i) {
        SCOPED_TRACE(i);
        const CanChannelRow& row = world.form.rows[static_cast<size_t>(i)];
        // Rows start with no preset and no axis, OFF and Byte0-3. Rows from 3 on are Black, while
        // rows 0 to 2 take the colours of the next test.
        EXPECT_EQ(row.Value.index(), ChoiceControl::kNone);
        EXPECT_EQ(row.YAxis.index(), ChoiceControl::kNone);
        EXPECT_EQ(row.OnOff.selectedText(), "OFF");
        EXPECT_EQ(row.Byte.selectedText(), "Byte0-3");
        EXPECT_EQ(row.Identifier.text(), "");
        EXPECT_EQ(row.CustomName.text(), "");
        EXPECT_EQ(row.Multiplier.text(), "");
        if (i >= 3) {
            EXPECT_EQ(row.Color.selectedText(), "Black");
        }
        // Every channel reaches the graph once, hidden, with axis -1.
        ASSERT_EQ(world.graph.channels.count(i), 1u);
        EXPECT_FALSE(world.graph.channels[i].visible);
        EXPECT_EQ(world.graph.channels[i].axis, -1);
    }
    EXPECT_EQ(world.form.ComboBox1.selectedText(), "500ms");
    // Sample rate "500ms" maps to a 500 ms record interval.
    EXPECT_EQ(world.form.recordIntervalMs(), 500);
    EXPECT_EQ(world.form.RadioGroup1.selectedText(), "ms");
    EXPECT_EQ(world.form.Edit17.text(), "0");

    ASSERT_TRUE(world.graph.settings);
    const torvex::CanGraphSettings defaults;
    for (int a = 0; a < torvex::kCanAxes; ++a) {
        EXPECT_EQ(world.graph.settings->axes[a].minimum, defaults.axes[a].minimum);
        EXPECT_EQ(world.graph.settings->axes[a].maximum, defaults.axes[a].maximum);
    }
    // The default span is five minutes in days: 5 / 1440 ≈ 0.00347.
    EXPECT_DOUBLE_EQ(world.graph.settings->spanDays, 5.0 / 1440);
    // Loading writes nothing.
    EXPECT_FALSE(platform::fileExists(world.path()));
}

TEST(CanSetupCreate, HouseColoursForTheFirstThreeRowsLeftAtTheFirstColour) {
    CanSetupWorld world;
    // Row 1 has chosen "Red" (index 9); rows 0 and 2 stay at the first colour.
    world.writeIni("[Channel1]\nColor=9\n");
    world.setup.FormCreate();

    // Colour index 0 in rows 0 to 2 means the row's house colour. Row 1's index 9 gives Red, and
    // row 3's index 0 is plain Black.
    const unsigned expected[] = {0x008784, 0xFF0000, 0xE74011, 0x000000};
    const char* names[] = {"Torque Teal", "Red", "Temperature Orange", "Black"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(world.graph.channels[i].rgb, expected[i]);
        EXPECT_EQ(world.form.rows[static_cast<size_t>(i)].Color.selectedText(), names[i]);
    }
    // Setting row 1 back to index 0 makes it take the aubergine house colour.
    world.writeIni("[Channel1]\nColor=0\n");
    world.setup.FormCreate();
    EXPECT_EQ(world.graph.channels[1].rgb, 0x4F2454u);
    EXPECT_EQ(world.form.rows[1].Color.selectedText(), "Speed Aubergine");
}

TEST(CanSetupCreate, ReadsRowsOptionsAndGraphSettingsIgnoringCase) {
    CanSetupWorld world;
    // Section and key names are matched regardless of case: channel4, value and Y-AXIS. Each index
    // maps to its list entry: value=1 gives Torque1 Filter B, Sample rate=16 gives 1h and Time
    // format=3 gives wintime.
    world.writeIni(
        "[channel4]\r\nvalue=1\r\nY-AXIS=1\r\nOn / Off=0\r\nColor=12\r\nIdentifier=417\r\n"
        "Name=Speed here\r\nByte=1\r\nMultiplier=0.5\r\n"
        "[Save Data]\r\nSample rate=16\r\nTime format=3\r\n[Countdown]\r\nTime=25\r\n"
        "[Nm-Axis]\r\nYmin=-5\r\nYmax=5\r\n[Temp-Axis]\r\nYmax=80\r\n[X-Axis]\r\nSpan=0.25\r\n");
    world.setup.FormCreate();

    const CanChannelRow& row = world.form.rows[4];
    EXPECT_EQ(row.Value.selectedText(), "Torque1 Filter B");
    EXPECT_EQ(row.YAxis.selectedText(), "Speed");
    EXPECT_TRUE(row.on());
    EXPECT_EQ(row.Color.selectedText(), "Blue");
    EXPECT_EQ(row.Identifier.text(), "417");
    EXPECT_EQ(row.CustomName.text(), "Speed here");
    EXPECT_EQ(row.Byte.selectedText(), "Byte4-7");
    EXPECT_EQ(row.Multiplier.text(), "0.5");
    EXPECT_EQ(world.form.ComboBox1.selectedText(), "1h");
    EXPECT_EQ(world.form.RadioGroup1.selectedText(), "wintime");
    EXPECT_EQ(world.form.Edit17.text(), "25");

    const torvex::CanPlotChannel& channel = world.graph.channels[4];
    // The channel title comes from the Name key.
    EXPECT_EQ(channel.title, "Speed here");
    EXPECT_EQ(channel.axis, static_cast<int>(torvex::CanAxis::Speed));
    EXPECT_EQ(channel.rgb, 0x0000FFu);
    EXPECT_TRUE(channel.visible);

    const torvex::CanGraphSettings& s = *world.graph.settings;
    EXPECT_EQ(s.axes[0].minimum, "-5");
    EXPECT_EQ(s.axes[0].maximum, "5");
    // Keys missing from the file keep their defaults: speed 0 to 3000 and temperature minimum 0.
    EXPECT_EQ(s.axes[1].minimum, "0");
    EXPECT_EQ(s.axes[1].maximum, "3000");
    EXPECT_EQ(s.axes[2].minimum, "0");
    EXPECT_EQ(s.axes[2].maximum, "80");
    EXPECT_DOUBLE_EQ(s.spanDays, 0.25);
}

// Values that are no decimal index of the list: the key's default, or no selection.
struct BadIndexCase {
    const char* text;
    int onOff;  // index "On / Off" ends up with
};
void PrintTo(const BadIndexCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class BadIndexTest : public ::testing::TestWithParam<BadIndexCase> {};

TEST_P(BadIndexTest, GivesTheDefaultOrNoSelection) {
    CanSetupWorld world;
    const std::string v = GetParam().text;
    // The same text goes into three keys with different defaults: On / Off defaults to 1 (OFF),
    // Value to no selection and Sample rate to 5.
    world.writeIni("[Channel0]\nOn / Off=" + v + "\nValue=" + v +
                   "\n[Save Data]\nSample rate=" + v + "\n");
    world.setup.FormCreate();
    EXPECT_EQ(world.form.rows[0].OnOff.index(), GetParam().onOff);
    // Text that is not a plain decimal gives each key its default. A decimal outside the list,
    // including one too large for int, gives no selection (-1) for all three.
    EXPECT_EQ(world.form.rows[0].Value.index(), GetParam().onOff == 1 ? -1 : GetParam().onOff);
    EXPECT_EQ(world.form.ComboBox1.index(), GetParam().onOff == 1 ? 5 : GetParam().onOff);
}

INSTANTIATE_TEST_SUITE_P(Values, BadIndexTest,
                         ::testing::Values(BadIndexCase{"0x1", 1}, BadIndexCase{"1a", 1},
                                           BadIndexCase{"", 1}, BadIndexCase{"ON", 1},
                                           BadIndexCase{"99", -1}, BadIndexCase{"-2", -1},
                                           BadIndexCase{"99999999999", -1}));

TEST(CanSetupCreate, ASpanThatIsNoPositiveNumberGivesFiveMinutes) {
    // Only text that reads wholly as a positive number with a point is kept, so 1e-3 counts but
    // "0,5", 0, negative and empty values fall back to five minutes.
    const std::pair<const char*, double> cases[] = {
        {"0.5", 0.5},       {"1e-3", 0.001},     {"", 5.0 / 1440},    {"0", 5.0 / 1440},
        {"-1", 5.0 / 1440}, {"0,5", 5.0 / 1440}, {"five", 5.0 / 1440}};
    for (const auto& [text, span] : cases) {
        SCOPED_TRACE(text);
        CanSetupWorld world;
        world.writeIni(std::string("[X-Axis]\nSpan=") + text + "\n");
        EXPECT_DOUBLE_EQ(world.setup.file().loadGraphSettings().spanDays, span);
    }
}

// Every row different in every column, and every option changed.
void fillEveryRow(CanSetupForm& form) {
    // Every column varies by row: Value cycles 0 to 8, YAxis 0 to 2, OnOff 0 and 1, Byte changes
    // every two rows, and Color runs from 10 upward.
    for (int i = 0; i < kCanChannels; ++i) {
        CanChannelRow& row = form.rows[static_cast<size_t>(i)];
        row.Value.select(i % 9);
        row.YAxis.select(i % 3);
        row.OnOff.select(i % 2);
        row.Color.select(i + 10);
        row.Identifier.setText(std::to_string(100 + i));
        row.CustomName.setText("Name " + std::to_string(i) + " / x");
        row.Byte.select((i / 2) % 2);
        row.Multiplier.setText("0." + std::to_string(i));
    }
    form.rows[6].CustomName.setText("Temperature / °C");
    // Rows 15 and 14 check that "no selection" survives the round trip.
    form.rows[15].Value.select(ChoiceControl::kNone);
    form.rows[14].YAxis.select(ChoiceControl::kNone);
    // Choice 2 is "50ms" and choice 2 is "date / time", as the reload below expects.
    form.ComboBox1.select(2);
    form.RadioGroup1.select(2);
    form.Edit17.setText("120");
}

TEST(CanSetupApply, AFreshLoadReproducesEveryRowAndOption) {
    CanSetupWorld applied;
    applied.setup.FormCreate();
    fillEveryRow(applied.form);
    ASSERT_TRUE(applied.setup.BitBtn1Click());

    // The next start: a new form on the same directory.
    torvex::ParameterForm parameters;
    CanSetupForm form;
    FakeCanGraph graph;
    // A separate form, parameters and graph on the same directory, so only the file carries state
    // across.
    torvex::CanSetup next(form, parameters, graph, applied.dir.path().toStdString());
    next.FormCreate();

    for (int i = 0; i < kCanChannels; ++i) {
        SCOPED_TRACE(i);
        const CanChannelRow& a = applied.form.rows[static_cast<size_t>(i)];
        const CanChannelRow& b = form.rows[static_cast<size_t>(i)];
        EXPECT_EQ(b.Value.index(), a.Value.index());
        EXPECT_EQ(b.YAxis.index(), a.YAxis.index());
        EXPECT_EQ(b.OnOff.index(), a.OnOff.index());
        EXPECT_EQ(b.Color.index(), a.Color.index());
        EXPECT_EQ(b.Identifier.text(), a.Identifier.text());
        EXPECT_EQ(b.CustomName.text(), a.CustomName.text());
        EXPECT_EQ(b.Byte.index(), a.Byte.index());
        EXPECT_EQ(b.Multiplier.text(), a.Multiplier.text());
        const torvex::CanPlotChannel& pa = applied.graph.channels[i];
        const torvex::CanPlotChannel& pb = graph.channels[i];
        EXPECT_EQ(pb.title, pa.title);
        EXPECT_EQ(pb.axis, pa.axis);
        EXPECT_EQ(pb.rgb, pa.rgb);
        EXPECT_EQ(pb.visible, pa.visible);
    }
    EXPECT_EQ(form.ComboBox1.selectedText(), "50ms");
    EXPECT_EQ(form.RadioGroup1.selectedText(), "date / time");
    EXPECT_EQ(form.Edit17.text(), "120");
}

TEST(CanSetupApply, WritesTheKeysAsEntryIndexesAndTexts) {
    CanSetupWorld world;
    world.setup.FormCreate();
    CanChannelRow& row = world.form.rows[3];
    row.OnOff.select(0);
    row.Identifier.setText("416");
    row.CustomName.setText("T / Nm");
    row.Byte.select(1);
    row.Multiplier.setText("0.001");
    ASSERT_TRUE(world.setup.BitBtn1Click());

    const std::string ini = world.readIni();
    // Choices are stored as list indexes, -1 meaning none, and texts as typed. A row left at its
    // defaults still writes Color=0.
    EXPECT_NE(ini.find("[Channel3]\nValue=-1\nY-Axis=-1\nOn / Off=0\nColor=0\nIdentifier=416\n"
                       "Name=T / Nm\nByte=1\nMultiplier=0.001\n"),
              std::string::npos)
        << ini;
    // Defaults written: sample-rate index 5, time format 0 and countdown 0.
    EXPECT_NE(ini.find("[Save Data]\nSample rate=5\nTime format=0\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Countdown]\nTime=0\n"), std::string::npos) << ini;
    // The axis sections belong to the CAN window.
    EXPECT_EQ(ini.find("Axis]"), std::string::npos) << ini;
}

TEST(CanSetupApply, KeepsTheCanWindowsAxisSections) {
    CanSetupWorld world;
    world.writeIni("[Nm-Axis]\nYmin=-7\nYmax=7\n[X-Axis]\nSpan=0.5\n");
    world.setup.FormCreate();
    ASSERT_TRUE(world.setup.BitBtn1Click());
    const std::string ini = world.readIni();
    // Apply rewrites the file but carries these sections over unchanged.
    EXPECT_NE(ini.find("[Nm-Axis]\nYmin=-7\nYmax=7\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[X-Axis]\nSpan=0.5\n"), std::string::npos) << ini;
}

TEST(CanSetupApply, ARowSwitchedOffHidesItsChannelAndTheOthersFollowTheirRows) {
    CanSetupWorld world;
    world.writeIni("[Channel5]\nOn / Off=0\nName=five\n[Channel6]\nOn / Off=0\n");
    world.setup.FormCreate();
    ASSERT_TRUE(world.graph.channels[5].visible);

    world.form.rows[5].OnOff.selectText("OFF");
    world.form.rows[0].Color.selectText("Black");  // chosen: no house colour on Apply
    world.form.rows[7].YAxis.selectText("Temperature");
    world.form.rows[7].CustomName.setText("seven");
    // Clearing the recorded channels proves that Apply sends all 16 again, not only the changed
    // rows.
    world.graph.channels.clear();
    world.setup.BitBtn1Click();

    ASSERT_EQ(world.graph.channels.size(), static_cast<size_t>(kCanChannels));
    EXPECT_FALSE(world.graph.channels[5].visible);
    // A hidden channel still keeps its title from the row.
    EXPECT_EQ(world.graph.channels[5].title, "five");
    EXPECT_TRUE(world.graph.channels[6].visible);
    EXPECT_EQ(world.graph.channels[0].rgb, 0x000000u);
    EXPECT_EQ(world.graph.channels[7].axis, static_cast<int>(torvex::CanAxis::Temperature));
    EXPECT_EQ(world.graph.channels[7].title, "seven");
}

TEST(CanSetupApply, ReportsAFileThatCannotBeWrittenAndStillApplies) {
    CanSetupWorld world;
    world.setup.FormCreate();
    // A directory where the file should be: nothing can write it.
    ASSERT_EQ(::mkdir(world.path().c_str(), 0700), 0);
    world.form.rows[2].OnOff.selectText("ON");
    // Apply reports the failure as false, but still applies the rows to the graph.
    EXPECT_FALSE(world.setup.BitBtn1Click());
    EXPECT_TRUE(world.graph.channels[2].visible);
}

TEST(CanOptionsFile, KeepsTheCanWindowsAxisLimitsAndSpan) {
    CanSetupWorld world;
    const torvex::CanOptionsFile& file = world.setup.file();
    // Speed limits are stored under RPM-Axis. The span of one second is 1 / 86400 of a day.
    ASSERT_TRUE(file.saveAxisLimits(torvex::CanAxis::Speed, {"-10", "6000"}));
    ASSERT_TRUE(file.saveSpan(1.0 / 86400));
    const torvex::CanGraphSettings s = file.loadGraphSettings();
    EXPECT_EQ(s.axes[1].minimum, "-10");
    EXPECT_EQ(s.axes[1].maximum, "6000");
    // Axes not saved keep their defaults, such as the torque maximum of 100.
    EXPECT_EQ(s.axes[0].maximum, "100");
    EXPECT_DOUBLE_EQ(s.spanDays, 1.0 / 86400);
    EXPECT_NE(world.readIni().find("[RPM-Axis]\nYmin=-10\nYmax=6000\n"), std::string::npos);
}

}  // namespace
