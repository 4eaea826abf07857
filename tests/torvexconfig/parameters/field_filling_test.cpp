// The field filling for each kind of stator build, run as read-all runs it
// after code 099, against the simulated stator of that build.
#include "parameters/parameter_world.h"

#include "torvexconfig/parameters/field_filling.h"

using namespace torvex;

namespace {

using Entries = std::vector<std::string>;

struct FillingWorld : ParameterWorld {
    FieldFilling filling{connection, form, writer};
    using ParameterWorld::ParameterWorld;

    // Fills for the stator's own build, as read-all does after reading it.
    void fill(const std::string& hardware) {
        // The build is set with a blank on each side, so the filling has to read the code out of
        // padded text rather than the bare digits.
        form.Hardware.setText(" " + hardware + " ");
        // Clearing the log here leaves in requests() only what the filling itself sends, not what
        // building the world sent before.
        stator->log().clear();
        filling.Felderausfuellen();
    }
    // Messages are numbered from 1 as the tests name them, so message 3 is CanMessages[2]; a row
    // counts as enabled only when its identifier, both texts and its rate are all enabled.
    bool rowEnabled(int message) const {
        const CanMessageRow& row = form.CanMessages[static_cast<size_t>(message - 1)];
        return row.id.enabled() && row.high.enabled() && row.low.enabled() && row.rate.enabled();
    }
    // Gives the enabled message numbers in ascending order, so a whole row layout can be checked
    // in one comparison.
    std::vector<int> enabledRows() const {
        std::vector<int> rows;
        for (int m = 1; m <= ParameterForm::kCanMessages; ++m)
            if (rowEnabled(m)) rows.push_back(m);
        return rows;
    }
};

// The list both range boxes get on a two-range stator with both speed sensors; entries() compares
// as a vector, so order and spelling must match exactly.
const Entries kBothRanges = {"Torque 1 Filter A", "Torque 1 Filter B", "Speed A",
                             "Torque 2 Filter A", "Torque 2 Filter B", "Speed B"};

}  // namespace

TEST(FieldFilling, TwoOutputsTwoRangesBothSensors) {
    FillingWorld world("2011112");
    world.fill("2011112");

    // The filling keeps the build it worked from in the connection.
    EXPECT_EQ(world.connection.HardwareCode, "2011112");
    EXPECT_EQ(world.form.ComboBox11.entries(), kBothRanges);
    EXPECT_EQ(world.form.ComboBox13.entries(), kBothRanges);
    EXPECT_TRUE(world.form.ComboBox13.enabled());
    for (const TextControl* edit :
         {&world.form.RatedTorque2, &world.form.Sensitivity2P, &world.form.Sensitivity2N}) {
        EXPECT_TRUE(edit->visible());
        EXPECT_TRUE(edit->enabled());
    }
    EXPECT_TRUE(world.form.Label43.visible());
    EXPECT_TRUE(world.form.rotorRange2.visible());
    EXPECT_TRUE(world.form.ComboBox14.enabled());
    // The second output's range box is enabled but nothing in it is selected, and the first range
    // box has no selection either.
    EXPECT_FALSE(world.form.ComboBox14.hasSelection());
    EXPECT_FALSE(world.form.ComboBox12.hasSelection());
    EXPECT_EQ(world.form.ComboBox15.entries(), (Entries{"Temperature Stator", "Status"}));
    EXPECT_TRUE(world.form.Current.enabled());
    // Only the current output writes: the first of its runs is skipped.
    for (const std::string& request : world.requests()) EXPECT_EQ(request.rfind("$203", 0), 0u);
    EXPECT_EQ(world.requests().size(), 1u);
}

TEST(FieldFilling, TemperatureVariantWithOneOutputAndSpeedSensorA) {
    FillingWorld world("1000021");
    world.fill("1000021");

    EXPECT_EQ(world.form.ComboBox11.entries(), (Entries{"Torque 1 Filter A", "Speed A"}));
    EXPECT_EQ(world.form.ComboBox13.entries(), Entries{"N.C."});
    EXPECT_FALSE(world.form.ComboBox13.enabled());
    // With a single output the second range box is shown as " n/a".
    EXPECT_EQ(world.form.ComboBox12.selectedText(), " n/a");
    // A temperature build widens the window and the CAN panel to these sizes.
    EXPECT_EQ(world.form.windowWidth, 1393);
    EXPECT_EQ(world.form.canPanelWidth, 1377);
    EXPECT_TRUE(world.form.pnl_temperature.visible());
    EXPECT_FALSE(world.form.RatedTorque2.visible());
    EXPECT_FALSE(world.form.speedB.visible());
    EXPECT_TRUE(world.form.speedA.visible());
    // Messages 1, 2, 5 and 6 stay disabled for this build, while 3 and 4 carry the temperatures.
    EXPECT_EQ(world.enabledRows(), (std::vector<int>{3, 4, 7, 8, 9, 10, 11}));

    const auto requests = world.requests();
    // The first four requests are the temperature reads, marked by <ESC>, in the order 355, 356,
    // 351, 352.
    const std::vector<std::string> reads(requests.begin(), requests.begin() + 4);
    EXPECT_EQ(reads,
              (std::vector<std::string>{"$355<ESC>", "$356<ESC>", "$351<ESC>", "$352<ESC>"}));
    const auto& stored = world.stator->parameters();
    // Message 3 shows the value stored under 355 as its identifier and message 4 the one under
    // 351; message 4's rate is the sample rate table's text for the value under 352.
    EXPECT_EQ(world.form.CanMessages[2].id.text(), paddedNumber(stored.value(355), 0));
    EXPECT_EQ(world.form.CanMessages[3].id.text(), paddedNumber(stored.value(351), 0));
    EXPECT_EQ(world.form.CanMessages[3].rate.selectedText(),
              *sampleRateTable().textOf(stored.value(352)));
    EXPECT_EQ(world.form.CanMessages[2].high.text(), "Temp. in Stator 1");
    EXPECT_EQ(world.form.CanMessages[3].low.text(), "Temp. in Rotor 2");
}

TEST(FieldFilling, AllZerosHasNoOutputsNoCurrentAndSpeedSensorB) {
    FillingWorld world("0000000");
    world.fill("0000000");

    // With no outputs both range lists fall back to the single entry "N.C.".
    EXPECT_EQ(world.form.ComboBox11.entries(), Entries{"N.C."});
    EXPECT_EQ(world.form.ComboBox13.entries(), Entries{"N.C."});
    EXPECT_EQ(world.form.ComboBox12.selectedText(), " n/a");
    EXPECT_FALSE(world.form.Current.enabled());
    // Messages 1 and 2 stay usable here, while 7 and 8 are switched off.
    EXPECT_TRUE(world.rowEnabled(1));
    EXPECT_TRUE(world.rowEnabled(2));
    EXPECT_FALSE(world.rowEnabled(7));
    EXPECT_FALSE(world.rowEnabled(8));
    EXPECT_FALSE(world.form.speedA.visible());
}

TEST(FieldFilling, StatorTemperaturesOnATwoRangeStator) {
    FillingWorld world("1002002");
    world.fill("1002002");

    // Only 355 and 356 are checked as the opening reads here.
    EXPECT_EQ(world.requests().front(), "$355<ESC>");
    EXPECT_EQ(world.requests()[1], "$356<ESC>");
    EXPECT_TRUE(world.form.statorTemperatures.visible());
    EXPECT_FALSE(world.form.pnl_temperature.visible());
    EXPECT_TRUE(world.rowEnabled(3));
    // Message 3 is enabled, but message 4's identifier and high text are disabled and still
    // labelled.
    EXPECT_FALSE(world.form.CanMessages[3].id.enabled());
    EXPECT_FALSE(world.form.CanMessages[3].high.enabled());
    EXPECT_EQ(world.form.CanMessages[3].high.text(), "Temp. in Rotor 1");
    EXPECT_EQ(world.form.ComboBox11.entries(), kBothRanges);
}

TEST(FieldFilling, ShortCodeSwitchesNothingForMissingPositions) {
    // The default world is used here, since only the filling of this short code is under test.
    FillingWorld world;
    // A marker entry shows whether the filling touched the list at all.
    world.form.ComboBox11.setEntries({"kept"});
    world.fill("10");  // positions 1 and 2 only; the list needs position 4
    EXPECT_EQ(world.form.ComboBox11.entries(), Entries{"kept"});
    EXPECT_TRUE(world.form.Current.enabled());
    // No request at all goes out for the short code.
    EXPECT_TRUE(world.requests().empty());
}

TEST(FieldFilling, AnotherBuildStartsFromTheOpeningLayout) {
    FillingWorld world("1000021");
    world.fill("1000021");
    // Two ranges with both sensors set neither the speed displays nor rows
    // 1 to 8: they must not keep what the temperature build left.
    world.fill("2011112");

    // The window is back at the starting width rather than the temperature width the first build
    // set.
    EXPECT_EQ(world.form.windowWidth, ParameterForm::kStartWidth);
    EXPECT_FALSE(world.form.pnl_temperature.visible());
    EXPECT_EQ(world.form.CanMessages[2].high.text(), "Torque 2 Filter A");
    EXPECT_EQ(world.form.CanMessages[3].low.text(), "Speed B");
    EXPECT_TRUE(world.form.speedB.visible());
    // All eleven rows are enabled again after the second filling.
    EXPECT_EQ(world.enabledRows(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(FieldFilling, FailedTemperatureReadStopsTheReadsButStillLabelsTheRows) {
    FillingWorld world("1000021");
    // The stator stays silent, so the first temperature read gets no reply.
    world.stator->faults().silent = true;
    world.fill("1000021");

    // The missing reply sets the connection's error flag.
    EXPECT_TRUE(world.connection.ResponseError);
    const auto requests = world.requests();
    EXPECT_EQ(requests.front(), "$355<ESC>");
    // No read of 351 follows the failed one of 355.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "$351<ESC>"), 0);
    // Even without values, message 4 keeps its label and stays enabled.
    EXPECT_EQ(world.form.CanMessages[3].high.text(), "Temp. in Rotor 1");
    EXPECT_TRUE(world.rowEnabled(4));
}
