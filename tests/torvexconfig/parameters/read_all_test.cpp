// Read-all against the simulated stator on virtual time: the order of the
// requests, what each reply shows, the error chain and the version gates.
#include "parameters/parameter_world.h"

#include "torvexconfig/parameters/parameter_table.h"
#include "torvexconfig/parameters/read_all.h"

#include <algorithm>

using namespace torvex;

namespace {

std::string read(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "$%03d<ESC>", code);
    return text;
}

// Makes the stator fall silent for the requests of some codes only: the
// switch is thrown as each request leaves.
struct SilentFor : StatorConnection::Observer {
    sim::stator::StatorSim& stator;
    std::vector<int> codes;
    SilentFor(sim::stator::StatorSim& s, std::vector<int> c) : stator(s), codes(std::move(c)) {}
    void requestSent(const std::string& text, int) override {
        const int code = std::atoi(text.substr(1, 3).c_str());
        stator.faults().silent = std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

struct ReadAllWorld : ParameterWorld {
    ReadAll readAll{connection, form, host, writer};
    using ParameterWorld::ParameterWorld;

    void run() {
        stator->log().clear();
        readAll.Button1Click();
    }
};

std::vector<std::string> expectedRequests() {
    std::vector<std::string> r;
    for (int code = 101; code <= 111; ++code) r.push_back(read(code));
    for (int code : {191, 190, 193, 192, 120, 121, 122, 123, 124, 125}) r.push_back(read(code));
    for (int k = 1; k <= 11; ++k) r.push_back(read(126 + 4 * k));
    for (int code : {133, 137, 141, 145, 149, 153, 157, 161, 165, 173, 169, 99})
        r.push_back(read(code));
    // Field filling of a single-range stator: the first current write is skipped.
    r.push_back("$203<CR>");
    for (int code : {98, 180, 181, 182, 183, 195, 194, 196, 197, 198, 200, 201, 203})
        r.push_back(read(code));
    r.push_back("$2030<CR>");
    for (int code : {202, 204, 205}) r.push_back(read(code));
    return r;
}

}  // namespace

TEST(ReadAll, ReadsEveryCodeInOrderAndShowsTheStatorsValues) {
    ReadAllWorld world;
    world.connection.Timer_status->start();
    world.run();

    EXPECT_EQ(world.requests(), expectedRequests());
    EXPECT_TRUE(world.host.messages.empty());
    EXPECT_EQ(world.host.loadWindowClosed, 1);
    EXPECT_TRUE(world.connection.Timer_status->enabled());
    EXPECT_FALSE(world.connection.ResponseError);

    // Every edit shows its code's stored value in the row's format.
    const auto& stored = world.stator->parameters();
    for (const ParameterRow* row : readAllOrder()) {
        SCOPED_TRACE(row->control);
        const TextControl* edit = editOf(world.form, *row);
        if (!edit || row->code == 99 || row->code == 98) continue;
        const double value = stored.value(row->code);
        EXPECT_EQ(edit->text(), row->shown == Shown::RatedTorque
                                    ? ratedTorqueText(value)
                                    : numberText(value, row->decimals));
    }
    EXPECT_EQ(world.form.Hardware.text(), "1000001");
    EXPECT_EQ(world.connection.HardwareCode, "1000001");
    EXPECT_EQ(world.form.Software.text(), "2.50");
    EXPECT_DOUBLE_EQ(world.connection.SoftwareVersion, 2.5);
    EXPECT_EQ(world.form.CANSpeed.selectedText(), *canSpeedMap().textOf(stored.value(121)));
    EXPECT_EQ(world.form.CanMessages[0].rate.selectedText(),
              *sampleRateTable().textOf(stored.value(133)));
    EXPECT_EQ(world.form.PC_AlarmControl.index(), 0);
}

TEST(ReadAll, SilentStatorStopsAfterTheFirstRequestAndSaysSoOnce) {
    ReadAllWorld world;
    world.form.Sensitivity1P.setText("keep me");
    world.stator->faults().silent = true;
    world.run();

    EXPECT_EQ(world.requests(), std::vector<std::string>{read(101)});
    EXPECT_EQ(world.host.messages, std::vector<std::string>{ReadAll::kNoResponse});
    EXPECT_EQ(world.form.Sensitivity1P.text(), "keep me");
    EXPECT_TRUE(world.connection.ResponseError);
    EXPECT_EQ(world.host.loadWindowClosed, 1);
    EXPECT_TRUE(world.connection.Timer_status->enabled());
}

TEST(ReadAll, AlarmPairsRunTheirSecondRequestWhateverTheFirstGot) {
    struct Case {
        int silentCode;
        std::vector<int> lastCodes;  // the requests from 111 on
    };
    const Case cases[] = {
        {191, {111, 191, 190}},  // 190 still asked, the chain stops after the pair
        {190, {111, 191, 190}},  // the range-2 pair never starts
        {193, {111, 191, 190, 193, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silentCode);
        ReadAllWorld world;
        SilentFor silent(*world.stator, {c.silentCode});
        world.connection.addObserver(silent);
        world.run();
        world.connection.removeObserver(silent);
        auto requests = world.requests();
        requests.erase(requests.begin(), requests.begin() + 10);
        std::vector<std::string> expected;
        for (int code : c.lastCodes) expected.push_back(read(code));
        EXPECT_EQ(requests, expected);
        EXPECT_EQ(world.host.messages.size(), 1u);
    }
}

TEST(ReadAll, RatedTorqueSetsItsTextAndTheTorqueDisplayPrecision) {
    struct Case {
        double reply;
        const char* text;
        int decimals;
    };
    for (const Case& c :
         {Case{2000, "2000", 1}, Case{12.5, "12.5", 3}, Case{5, "5", 4}, Case{150, "150", 2}}) {
        ReadAllWorld world;
        world.stator->parameters().set(103, c.reply);
        world.run();
        EXPECT_EQ(world.form.RatedTorque1.text(), c.text);
        EXPECT_EQ(world.form.iAnalogOutput1.decimals(), c.decimals) << c.text;
    }
}

TEST(ReadAll, RepliesSelectTheirEntries) {
    struct Case {
        int code;
        double value;
        ChoiceControl ParameterForm::*box;
        const char* entry;
    };
    const Case cases[] = {
        {121, 250, &ParameterForm::CANSpeed, "250 K"},
        {123, 29, &ParameterForm::Identifier, "29 Bit"},
        {124, 1, &ParameterForm::CAN_Format, "Float"},
        {182, 60, &ParameterForm::ComboFilterC, "60"},
        {180, 3, &ParameterForm::ComboFilterA, "100 Hz"},
        {202, 1, &ParameterForm::Current_range, "0 - 20 mA"},
    };
    for (const Case& c : cases) {
        ReadAllWorld world;
        world.stator->parameters().set(c.code, c.value);
        world.run();
        EXPECT_EQ((world.form.*c.box).selectedText(), c.entry) << c.code;
    }
    for (const auto& [period, entry] : {std::pair{0.0, "OFF"}, std::pair{3.0, "333"}}) {
        ReadAllWorld world;
        world.stator->parameters().set(133, period);
        world.run();
        EXPECT_EQ(world.form.CanMessages[0].rate.selectedText(), entry);
    }
}

TEST(ReadAll, VersionGatesHideMenusEvaluateTheSpecialTitleAndShowDiagnosisVoltages) {
    struct Case {
        double firmware;
        bool menusVisible;
        bool titleRead;
        bool voltagesVisible;
    };
    const Case cases[] = {
        {120, false, false, false},                            // 1.20
        {134, true, false, false},                             // exactly 1.34: neither gate
        {135, true, true, false},   {242, true, true, false},  // exactly 2.42
        {250, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        ReadAllWorld world("1000001", c.firmware);
        world.stator->parameters().set(205, 1);
        world.run();
        EXPECT_EQ(world.form.Diagnostics1.visible(), c.menusVisible);
        EXPECT_EQ(world.form.SpecialRZFunction1.visible(), c.menusVisible);
        EXPECT_EQ(world.form.lbl_analogOutTitle.text() == ParameterWriter::kSpecialTitle,
                  c.titleRead);
        EXPECT_EQ(world.form.lbl_analogOutTitle.colour() == TitleControl::kAlertColour,
                  c.titleRead);
        EXPECT_EQ(world.form.diagnoseVoltages.visible(), c.voltagesVisible);
        EXPECT_EQ(world.form.Simulate1.visible(), c.voltagesVisible);
    }
}

TEST(ReadAll, HardwareCodeKeepsItsLeadingZerosAndGatesTheRange2AlarmPage) {
    struct Case {
        const char* hardware;
        bool range2Alarm;
    };
    for (const Case& c : {Case{"0000000", false}, Case{"0011112", true}, Case{"1000021", true}}) {
        ReadAllWorld world(c.hardware);
        world.run();
        EXPECT_EQ(world.form.Hardware.text(), c.hardware);
        EXPECT_EQ(world.connection.HardwareCode, c.hardware);
        EXPECT_EQ(world.form.TS_AlarmChannel2.text(), c.range2Alarm ? "Alarm2" : "n/a");
        EXPECT_EQ(world.form.TS_AlarmChannel2.enabled(), c.range2Alarm);
        EXPECT_EQ(world.form.E_AlarmMax2.enabled(), c.range2Alarm);
        EXPECT_EQ(world.form.Label48.enabled(), c.range2Alarm);
    }
}

TEST(ReadAll, WritesNothingButTheCurrentOutputAndOnlyFromItsSecondRun) {
    ReadAllWorld world;
    world.run();
    world.run();
    std::vector<std::string> writes;
    for (const std::string& r : world.requests())
        if (r.find("<CR>") != std::string::npos) writes.push_back(r);
    // From the second read-all on, the field filling's two runs and read-all's own send.
    EXPECT_EQ(writes, std::vector<std::string>(3, "$2030<CR>"));
}

TEST(ReadAll, OutputsWithoutASelectableSignalShowNotConnected) {
    for (const char* hardware : {"0000000", "1000001"}) {
        ReadAllWorld world(hardware);
        world.run();
        EXPECT_EQ(world.form.ComboBox13.selectedText(), "N.C.") << hardware;
        if (hardware[0] == '0') {
            EXPECT_EQ(world.form.ComboBox11.selectedText(), "N.C.");
        }
    }
}

TEST(ReadAll, OneOutputStatorLeavesTheOutput2RangeWithoutSelection) {
    ReadAllWorld world("1000001");
    world.form.ComboBox14.select(2);
    world.run();
    EXPECT_FALSE(world.form.ComboBox14.hasSelection());
    EXPECT_FALSE(world.connection.ResponseError);
}
