// Commands, status word, rotor data, diagnosis and simulation codes.

#include "stator_fixture.h"

#include "sim/stator/status_word.h"

using namespace sim::stator;

namespace {
// Status and other numeric replies come back as doubles. Converting to uint32_t lets their bits be
// masked and shifted.
uint32_t word(double v) {
    return static_cast<uint32_t>(v);
}
}  // namespace

// Twenty one-second steps. Torque must stay under 40% of the rated 200, speed A must stay between
// 1000 and 2000, and at least 18 of the 20 torque reads must differ from the one before.
TEST_F(StatorOnLine, LiveValuesMovePlausiblyWithTime) {
    start();
    const double rated = 200;
    double lastTorque = readNumber(1);
    int changes = 0;
    for (int i = 0; i < 20; ++i) {
        rt.advance(1000);
        const double torque = readNumber(1);
        const double speedA = readNumber(4);
        EXPECT_LT(std::fabs(torque), 0.4 * rated);
        EXPECT_GT(speedA, 1000);
        EXPECT_LT(speedA, 2000);
        changes += torque != lastTorque;
        lastTorque = torque;
    }
    EXPECT_GE(changes, 18);
    // Hardware "1000001": speed sensor A only, so speed B reads 0.
    EXPECT_EQ(readNumber(2), 0);
    // These four codes must stay between 15 and 60 on every read.
    for (const int code : {343, 344, 353, 354}) {
        EXPECT_GT(readNumber(code), 15) << code;
        EXPECT_LT(readNumber(code), 60) << code;
    }
}

// Code 51 turns the test signal on and answers 1. Torque 1 then reads 100, which is half the rated
// 200. Code 52 turns it off again, clearing status bit kTestSignal.
TEST_F(StatorOnLine, TestSignalSetsStatusBitZeroAndShowsHalfTheRatedTorque) {
    start();
    EXPECT_EQ(word(readNumber(100)) & status::kTestSignal, 0u);
    EXPECT_EQ(read(51), "&051        1\r");
    EXPECT_EQ(word(readNumber(100)) & status::kTestSignal, status::kTestSignal);
    EXPECT_NEAR(readNumber(1), 100.0, 0.01);
    read(52);
    EXPECT_EQ(word(readNumber(100)) & status::kTestSignal, 0u);
}

// After three seconds the torque is well away from zero. Code 50 zeroes it and sets kSetZero,
// which must be gone again 600 ms later.
TEST_F(StatorOnLine, ZeroCommandZeroesTheTorqueAndShowsItBriefly) {
    start();
    rt.advance(3000);  // the load has swung away from zero (about 50 Nm)
    ASSERT_GT(std::fabs(readNumber(1)), 20.0);
    read(50);
    // The load goes on moving for the 50 ms until the next read.
    EXPECT_LT(std::fabs(readNumber(1)), 4.0);
    EXPECT_TRUE(word(readNumber(100)) & status::kSetZero);
    rt.advance(600);
    EXPECT_FALSE(word(readNumber(100)) & status::kSetZero);
}

// Zeroing while the test signal is on puts 1 into the two-bit error field at kErrorShift and
// zeroes nothing. Code 53 resets the field to 0.
TEST_F(StatorOnLine, ZeroDuringTestSignalIsAnErrorUntilStatusIsReset) {
    start();
    read(51);
    read(50);
    EXPECT_EQ((word(readNumber(100)) >> status::kErrorShift) & 3, 1u);
    EXPECT_NEAR(readNumber(1), 100.0, 0.01);  // nothing was zeroed
    read(53);
    EXPECT_EQ((word(readNumber(100)) >> status::kErrorShift) & 3, 0u);
}

// A maximum of -1000 makes any torque an excess, so the alarm bit sets and code 301 reads 1.
// Restoring 220 does not clear the bit; only code 53 does.
TEST_F(StatorOnLine, AlarmsLatchUntilCode53ClearsThem) {
    start();
    EXPECT_EQ(word(readNumber(100)) & status::kLatchedBits, 0u);
    EXPECT_EQ(readNumber(301), 0);
    exchange("$190-1000\r");  // any torque is now above the maximum
    EXPECT_TRUE(word(readNumber(100)) & status::kAlarmMaxTorque);
    EXPECT_EQ(readNumber(301), 1);
    exchange("$190220\r");
    EXPECT_TRUE(word(readNumber(100)) & status::kAlarmMaxTorque) << "latched";
    read(53);
    EXPECT_FALSE(word(readNumber(100)) & status::kAlarmMaxTorque);

    // A minimum of 10000 lies above the 1000 to 2000 the shaft turns at, so the min-speed alarm
    // and code 302 follow.
    exchange("$19510000\r");  // speed is now below the minimum
    EXPECT_TRUE(word(readNumber(100)) & status::kAlarmMinSpeed);
    EXPECT_EQ(readNumber(302), 1);
}

// A driven alarm: the value goes past its limit for a few seconds now and
// then; the alarm latches until code 53.
TEST_F(StatorOnLine, ADrivenAlarmPassesItsLimitNowAndThen) {
    // One case per driven alarm: which live value to read, which status bit must latch, the
    // direction of the limit and the code that holds the limit.
    struct Case {
        DrivenAlarm alarm;
        int code;  // the live value
        uint32_t bit;
        bool above;     // past the maximum, else below the minimum
        int limitCode;  // its limit
    };
    const Case cases[] = {
        {DrivenAlarm::TorqueMax, 1, status::kAlarmMaxTorque, true, 190},
        {DrivenAlarm::TorqueMin, 1, status::kAlarmMinTorque, false, 191},
        {DrivenAlarm::SpeedMax, 4, status::kAlarmMaxSpeed, true, 194},
        {DrivenAlarm::SpeedMin, 4, status::kAlarmMinSpeed, false, 195},
    };
    start();
    // The limit 500 lies below the normal speed range, so the SpeedMin case can start inside its
    // limit.
    exchange("$195500\r");  // a speed minimum the shaft normally stays above
    // Advances the clock to the absolute time `ms` rather than by a step.
    const auto until = [&](int64_t ms) { rt.advance(ms - rt.nowMs()); };
    int64_t period = 0;
    for (const Case& c : cases) {
        stator->driveAlarm(c.alarm);
        // Case n uses the nth window, which starts at kAlarmStartMs + n × kAlarmEveryMs. With n =
        // 2 that is kAlarmStartMs + 2 × kAlarmEveryMs, so each case meets its own excursion after
        // its alarm is selected.
        const int64_t window = period * Measurements::kAlarmEveryMs + Measurements::kAlarmStartMs;
        const double limit = readNumber(c.limitCode);
        // One second before the window, latches are cleared with code 53 and the value must still
        // lie inside its limit.
        until(window - 1000);
        read(53);
        const double before = readNumber(c.code);
        EXPECT_TRUE(c.above ? before < limit : before > limit) << c.code;
        EXPECT_EQ(word(readNumber(100)) & status::kLatchedBits, 0u) << c.code;

        // 500 ms into the window the value is past its limit, and exactly this case's bit has
        // latched.
        until(window + 500);
        const double during = readNumber(c.code);
        EXPECT_TRUE(c.above ? during > limit : during < limit) << c.code << ": " << during;
        EXPECT_EQ(word(readNumber(100)) & status::kLatchedBits, c.bit) << c.code;

        // Once the window is over the value is back inside, but the bit stays latched until code
        // 53.
        until(window + Measurements::kAlarmForMs + 500);
        const double after = readNumber(c.code);
        EXPECT_TRUE(c.above ? after < limit : after > limit) << c.code;
        EXPECT_EQ(word(readNumber(100)) & status::kLatchedBits, c.bit) << "latched";
        read(53);
        EXPECT_EQ(word(readNumber(100)) & status::kLatchedBits, 0u) << c.code;
        ++period;
    }
    // Without the switch the values stay inside their limits.
    stator->driveAlarm(DrivenAlarm::None);
    // With no alarm selected, the next window passes with no latched bits.
    until(period * Measurements::kAlarmEveryMs + Measurements::kAlarmStartMs + 500);
    EXPECT_EQ(word(readNumber(100)) & status::kLatchedBits, 0u);
}

// A hand write sets alarm output 301. The reply echoes the held value, so a write of 7 also comes
// back as 1. Code 53 returns the output to 0.
TEST_F(StatorOnLine, AlarmOutputsCanBeSetByHandUntilReset) {
    start();
    EXPECT_EQ(exchange("$3011\r"), "&301        1\r");
    EXPECT_EQ(readNumber(301), 1);
    EXPECT_EQ(exchange("$3017\r"), "&301        1\r");  // only 0 and 1
    read(53);
    EXPECT_EQ(readNumber(301), 0);
}

// Code 113 starts the supply setup. During it kSelftest is set and the 8-bit message field is 0.
// 4.1 s later kSelftest has cleared and the message is kMsgSupplyFound, which code 53 clears.
TEST_F(StatorOnLine, PowerSupplySetupRunsAsSelftestThenReportsNewValues) {
    start();
    read(113);
    const uint32_t during = word(readNumber(100));
    EXPECT_TRUE(during & status::kSelftest);
    EXPECT_EQ((during >> status::kMessageShift) & 0xFF, 0u);
    rt.advance(4100);
    const uint32_t after = word(readNumber(100));
    EXPECT_FALSE(after & status::kSelftest);
    EXPECT_EQ((after >> status::kMessageShift) & 0xFF, status::kMsgSupplyFound);
    read(53);
    EXPECT_EQ((word(readNumber(100)) >> status::kMessageShift) & 0xFF, 0u);
}

// Hardware "1011011" has two ranges. Writing 1 to code 112 switches to range 1, which the range
// field shows 250 ms later.
TEST_F(StatorOnLine, RangeSwitchOnlyOnTheDualRangeVariant) {
    Options dual;
    dual.hardware = "1011011";
    start(dual);
    auto range = [&] { return (word(readNumber(100)) >> status::kRangeShift) & 3; };
    EXPECT_EQ(range(), 0u);
    EXPECT_EQ(exchange("$1121\r"), "&112        1\r");
    rt.advance(250);
    EXPECT_EQ(range(), 1u);
    // Status out of output 3 follows the active range.
    exchange("$1984\r");
    EXPECT_NEAR(stator->measurements().outputs(rt.nowMs()).volts[2], 0.1, 1e-9);
    exchange("$1120\r");
    rt.advance(250);
    EXPECT_EQ(range(), 0u);
    EXPECT_NEAR(stator->measurements().outputs(rt.nowMs()).volts[2], 4.9, 1e-9);
}

// Relay bits reported from outside go straight into the range field. nullopt returns it to the
// settled range 0.
TEST_F(StatorOnLine, UnsettledRangeRelaysShowInTheStatusWord) {
    Options dual;
    dual.hardware = "1011011";
    start(dual);
    for (const uint32_t bits : {2u, 3u}) {
        stator->reportRangeBits(bits);
        EXPECT_EQ((word(readNumber(100)) >> status::kRangeShift) & 3, bits);
    }
    stator->reportRangeBits(std::nullopt);
    EXPECT_EQ((word(readNumber(100)) >> status::kRangeShift) & 3, 0u);
}

// The default single-range hardware keeps the range field at 0 whatever the relays report.
TEST_F(StatorOnLine, ASingleRangeStatorReportsNoRangeEvenWithUnsettledRelays) {
    start();
    stator->reportRangeBits(2);
    EXPECT_EQ((word(readNumber(100)) >> status::kRangeShift) & 3, 0u);
}

// A range-switch write to a single-range stator answers 0 and changes nothing.
TEST_F(StatorOnLine, RangeSwitchIsIgnoredOnASingleRangeStator) {
    start();
    EXPECT_EQ(exchange("$1121\r"), "&112        0\r");
    rt.advance(250);
    EXPECT_EQ((word(readNumber(100)) >> status::kRangeShift) & 3, 0u);
}

// Code 53 clears the status first. Code 60 starts the rotor transfer and answers 1. After
// kRotorTransferMs, bit 14 (0x4000) must be clear.
TEST_F(StatorOnLine, RotorDataMatchesTheTestReportAndCanBeTakenOver) {
    Options o;
    o.serialNo = 4711;
    start(o);
    read(53);
    EXPECT_EQ(read(60), "&060        1\r");
    rt.advance(kRotorTransferMs);
    EXPECT_EQ(word(readNumber(100)) & 0x4000, 0u);
    // Rotor codes 61 to 66 and 68 mirror stator codes 101 to 106 and 110 after a working transfer.
    const std::pair<int, int> same[] = {{61, 101}, {62, 102}, {63, 103}, {64, 104},
                                        {65, 105}, {66, 106}, {68, 110}};
    for (const auto& [rotor, stat] : same) EXPECT_EQ(readValue(rotor), readValue(stat)) << rotor;
    // The rotor values 69 to 73 must lie between 15 and 60, and 69 must not be below 70.
    for (int code = 69; code <= 73; ++code) {
        EXPECT_GT(readNumber(code), 15) << code;
        EXPECT_LT(readNumber(code), 60) << code;
    }
    EXPECT_GE(readNumber(69), readNumber(70));  // the maximum is a maximum

    // The stator's own copy is edited, then the rotor's values are taken over.
    exchange("$10150.5\r");
    // Stator values are shown right-aligned in 9 characters with four decimals.
    EXPECT_EQ(readValue(101), "  50.5000");
    EXPECT_EQ(read(74), "&074        1\r");
    EXPECT_EQ(readValue(101), readValue(61));
    EXPECT_EQ(readValue(110), "     4711");
}

// Without a rotor, code 60 sets bit 14 and kIrSignalLow. A test signal then gives error 2 instead
// of 1.
TEST_F(StatorOnLine, WithoutARotorTheRotorDataCannotBeRead) {
    Options o;
    o.rotorPresent = false;
    start(o);
    read(53);
    read(60);
    const uint32_t w = word(readNumber(100));
    EXPECT_EQ(w & 0x4000, 0x4000u);  // "Cannot read parameter"
    EXPECT_TRUE(w & status::kIrSignalLow);
    read(51);
    EXPECT_EQ((word(readNumber(100)) >> status::kErrorShift) & 3, 2u);  // test signal error
}

// After 053 and 060 the stator answers its status only once the rotor's
// data are across (or it has given up on them); other codes answer as ever.
struct RotorCase {
    const char* name;
    bool present, unreadable, silent;
    // 0 means the status answers at once.
    int64_t statusAfterMs;  // first status reply, from the transfer request
    bool cannotRead;        // bit 14 in that reply
};
void PrintTo(const RotorCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the same transfer test over the rotor cases listed below.
class RotorTransfer : public StatorOnLine, public ::testing::WithParamInterface<RotorCase> {};

// A status read while the transfer runs gets no reply, yet code 103 still answers. The advance
// leaves the clock kReplyWaitMs + 1 ms short of statusAfterMs, counted from the transfer request,
// so the second status read is still refused and one more millisecond lets the next one through.
TEST_P(RotorTransfer, StatusWaitsForTheTransfer) {
    const RotorCase& c = GetParam();
    Options o;
    o.rotorPresent = c.present;
    o.faults.rotorUnreadable = c.unreadable;
    o.faults.rotorSilent = c.silent;
    start(o);
    read(53);
    const int64_t requested = rt.nowMs();
    EXPECT_EQ(read(60), c.present ? "&060        1\r" : "&060        0\r");
    if (c.statusAfterMs > 0) {
        EXPECT_EQ(read(100), "");
        EXPECT_FALSE(readValue(103).empty());  // the rest of the stator still answers
        rt.advance(c.statusAfterMs - (rt.nowMs() - requested) - kReplyWaitMs - 1);
        EXPECT_EQ(read(100), "");
        rt.advance(1);
    }
    // Bit 14 is set for the unreadable, silent and absent rotors, and clear only for the working
    // one.
    const uint32_t w = word(readNumber(100));
    EXPECT_EQ((w & 0x4000) != 0, c.cannotRead) << w;
    // Code 53 clears bit 14.
    read(53);
    EXPECT_EQ(word(readNumber(100)) & 0x4000, 0u);  // until the next transfer
}

// A silent rotor holds the status back until kRotorGiveUpMs, longer than a normal transfer. An
// absent rotor answers at once.
INSTANTIATE_TEST_SUITE_P(
    Rotors, RotorTransfer,
    ::testing::Values(RotorCase{"working", true, false, false, kRotorTransferMs, false},
                      RotorCase{"unreadable", true, true, false, kRotorTransferMs, true},
                      RotorCase{"silent", true, false, true, kRotorGiveUpMs, true},
                      RotorCase{"absent", false, false, false, 0, true}),
    [](const ::testing::TestParamInfo<RotorCase>& info) { return std::string(info.param.name); });

// 150 s of running leaves the rotor temperature read by code 70 unchanged. Only a completed
// transfer, started by code 60 and awaited with a status read, brings a new reading.
TEST_F(StatorOnLine, ATransferMeasuresTheRotorTemperaturesAnew) {
    start();
    const double before = readNumber(70);
    rt.advance(150000);  // a quarter of the rotor's warm-up swing
    EXPECT_EQ(readNumber(70), before);
    read(60);
    rt.advance(kRotorTransferMs);
    read(100);
    EXPECT_NE(readNumber(70), before);
}

// Eight diagnosis codes are each checked against their band in five rounds.
TEST_F(StatorOnLine, DiagnosisLevelsLieInTheirHealthyBands) {
    start();
    struct Band {
        int code;
        double lo, hi;
    };
    const Band bands[] = {{314, 1, 3.5}, {316, 22, 26.5}, {315, 1, 3.5}, {312, 20, 60},
                          {311, 22, 26}, {317, 14, 16},   {318, 3, 3.6}, {319, -15.5, -13}};
    // The clock moves on by 777 ms after every round, so each round samples a different moment.
    for (int round = 0; round < 5; ++round, rt.advance(777)) {
        for (const Band& b : bands) {
            const double v = readNumber(b.code);
            EXPECT_GE(v, b.lo) << b.code;
            EXPECT_LE(v, b.hi) << b.code;
        }
    }
}

// Without a rotor, signal levels 314 and 315 drop below 0.5 and 303 reads 1 together with
// kIrSignalLow.
TEST_F(StatorOnLine, WithoutARotorItsSignalLevelsFallAndTheIrAlarmShows) {
    Options options;
    options.rotorPresent = false;
    start(options);
    EXPECT_LT(readNumber(314), 0.5);
    EXPECT_LT(readNumber(315), 0.5);
    EXPECT_NEAR(readNumber(316), 24.3, 0.5);  // the stator's own supply is unchanged
    EXPECT_EQ(readNumber(303), 1);
    EXPECT_TRUE(word(readNumber(100)) & status::kIrSignalLow);
}

// Both expectations measure the simulated value from 60000 and divide by a different factor for
// each sign. For 40000: -20000 / 99.9121 ≈ -200.18. For 80000: 20000 / 99.8734 ≈ 200.25. Code 340
// ends the simulation, after which torque returns to live values and 341 reads 0.
TEST_F(StatorOnLine, SignalPathSimulationDrivesTheTorque) {
    start();
    EXPECT_EQ(exchange("$34140000\r"), "&341    40000\r");
    EXPECT_NEAR(readNumber(1), -20000 / 99.9121, 0.001);
    EXPECT_NEAR(readNumber(5), 40000, 0.01);
    exchange("$34180000\r");
    EXPECT_NEAR(readNumber(1), 20000 / 99.8734, 0.001);
    EXPECT_EQ(read(340), "&340        0\r");
    EXPECT_LT(std::fabs(readNumber(1)), 0.4 * 200);
    EXPECT_EQ(readNumber(341), 0);
}

// Codes 333 to 335 set outputs A to C in volts and answer with two decimals.
TEST_F(StatorOnLine, AnalogSimulationSetsTheOutputsUntilSwitchedOff) {
    start();
    auto volts = [&](int k) { return stator->measurements().outputs(rt.nowMs()).volts[k]; };
    EXPECT_EQ(exchange("$333-10\r"), "&333   -10.00\r");
    EXPECT_EQ(exchange("$3344\r"), "&334     4.00\r");
    EXPECT_EQ(exchange("$3357\r"), "&335     5.00\r");  // output C stops at 5 V
    EXPECT_DOUBLE_EQ(volts(0), -10);
    EXPECT_DOUBLE_EQ(volts(1), 4);
    EXPECT_DOUBLE_EQ(volts(2), 5);
    // Code 330 ends the simulation and code 333 reads 0 again.
    EXPECT_EQ(read(330), "&330        0\r");
    // Output 1 carries torque 1 again: a quarter swing at most on -10..10 V.
    EXPECT_LT(std::fabs(volts(0)), 4.0);
    EXPECT_EQ(readNumber(333), 0);
}

// The test signal puts torque 1 at half scale. On -10..10 V that is 5 V. Code 200 = 3 gives 2.5 +
// 0.5 × 2.5 = 3.75 V. With the current output on (203 = 1), 202 = 1 gives 10 + 0.5 × 10 = 15 mA
// and 202 = 0 gives 12 + 0.5 × 8 = 16 mA.
TEST_F(StatorOnLine, OutputsFollowAssignmentAndRange) {
    Options o;
    o.hardware = "2011112";  // output 1 range selectable, current output fitted
    start(o);
    read(51);  // test signal: torque 1 at half its rated value
    auto out = [&] { return stator->measurements().outputs(rt.nowMs()); };
    EXPECT_NEAR(out().volts[0], 5.0, 0.01);  // -10..10 V
    exchange("$2003\r");
    EXPECT_NEAR(out().volts[0], 3.75, 0.01);  // 0..5 V, zero at 2.5 V
    exchange("$2031\r");
    exchange("$2021\r");
    EXPECT_NEAR(out().milliamps, 15.0, 0.01);  // 0..20 mA, zero at 10 mA
    exchange("$2020\r");
    EXPECT_NEAR(out().milliamps, 16.0, 0.01);  // 4..20 mA, zero at 12 mA
}

// Until code 205 turns the function on, the test input voltage is ignored.
TEST_F(StatorOnLine, SpecialRzFunctionLetsTheTestInputPickTheRangeForOutputOne) {
    Options dual;
    dual.hardware = "1011011";
    start(dual);
    auto range = [&] { return (word(readNumber(100)) >> status::kRangeShift) & 3; };
    auto output1 = [&] { return stator->measurements().outputs(rt.nowMs()).volts[0]; };
    read(51);  // test signal: both torques at half their rated value
    stator->state().testInputVolts = 1.0;
    EXPECT_EQ(range(), 0u) << "the test input counts only with the function on";

    EXPECT_EQ(exchange("$2051\r"), "&205        1\r");
    struct Step {
        double volts;
        uint32_t range;
    } steps[] = {{1.0, 1}, {12.0, 1}, {24.0, 0}, {12.0, 0}, {0.5, 1}};
    for (const Step& s : steps) {
        stator->state().testInputVolts = s.volts;
        EXPECT_EQ(range(), s.range) << s.volts;
        // Output 1 (-10..10 V) carries the active range's torque at half scale.
        EXPECT_NEAR(output1(), 5.0, 0.01) << s.volts;
        EXPECT_EQ(stator->state().activeRange, static_cast<int>(s.range));
    }
    exchange("$2050\r");
    stator->state().testInputVolts = 24.0;
    // With the function switched off again, even 24 V leaves range 1 in place.
    EXPECT_EQ(range(), 1u) << "switched off, the range stays where the input left it";
}

// Hardware "1000002" has both speed sensors. Code 204 = 0 makes the alarms watch speed B and 1
// makes them watch speed A. The two speeds differ, so the check can tell which one is in use.
TEST_F(StatorOnLine, SpeedSensorChoiceDecidesTheSpeedTheAlarmsWatch) {
    Options both;
    both.hardware = "1000002";
    start(both);
    const auto inUse = [&] { return stator->measurements().speedInUse(rt.nowMs()); };
    const auto speedA = [&] { return stator->measurements().speedA(rt.nowMs()); };
    const auto speedB = [&] { return stator->measurements().speedB(rt.nowMs()); };
    EXPECT_EQ(exchange("$2040\r"), "&204        0\r");
    EXPECT_EQ(inUse(), speedB());
    EXPECT_EQ(exchange("$2041\r"), "&204        1\r");
    EXPECT_EQ(inUse(), speedA());
    EXPECT_NE(speedA(), speedB());
}
