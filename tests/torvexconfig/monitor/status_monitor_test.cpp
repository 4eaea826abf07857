// The status poll against the simulated stator on virtual time: the
// rotation per build, the status word's effects, the dual-range follow-up,
// the completion of long operations, the diagnosis and its handlers.
#include "monitor/monitor_world.h"

#include "platform/text_format.h"
#include "sim/stator/status_word.h"

using namespace torvex;
namespace st = sim::stator::status;

namespace {

struct RotationCase {
    // Build string handed to MonitorWorld; PrintTo shows it as the case's name in failure output.
    const char* hardware;
    // One whole rotation, from the status read to the tick before the next.
    std::vector<std::vector<int>> ticks;
};

// gtest finds this PrintTo overload by argument lookup and prints the build instead of a byte dump
// of the struct.
void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.hardware;
}

class Rotation : public ::testing::TestWithParam<RotationCase> {};

// Each tick's requested codes are compared with the case's list. A tick that requests nothing must
// return an empty vector, so every tick of the rotation is checked, quiet ones included.
TEST_P(Rotation, RequestsItsCodesInOrderThenReadsTheStatusAgain) {
    MonitorWorld w(GetParam().hardware);
    // Running the rotation twice shows that it wraps back to the status read. A rotation that
    // stops after one pass, or is one tick too long or too short, fails at round 1.
    for (int round = 0; round < 2; ++round) {
        // statusTicks(1) runs one tick of virtual time and returns the codes requested during it,
        // in order.
        for (size_t t = 0; t < GetParam().ticks.size(); ++t)
            EXPECT_EQ(w.statusTicks(1), GetParam().ticks[t]) << "round " << round << " tick " << t;
    }
    // The flow indicator is on after the replies have come in, so the simulated stator answered.
    EXPECT_TRUE(w.live.iPipe1.on());
}

// A rotation's length is its count of inner lists: six ticks for the standard builds, and ten
// where 343, 344, 353 and 354 take four steps of their own. With stator sensors, 353 and 354 are
// added to every tick, so for 1002002 even the last, otherwise quiet tick requests them, and for
// 1002022 the eighth and ninth ticks ask for 353 or 354 twice.
INSTANTIATE_TEST_SUITE_P(
    Builds, Rotation,
    ::testing::Values(
        // Standard: one torque channel, speed sensor A only.
        RotationCase{"1000001", {{100}, {1}, {4}, {5}, {}, {}}},
        // Second channel and both speed sensors.
        RotationCase{"2011112", {{100}, {1, 3}, {4}, {5, 6}, {2}, {}}},
        // Temperature variant: nine steps before the status again.
        RotationCase{"1000021", {{100}, {1}, {4}, {5}, {}, {343}, {344}, {353}, {354}, {}}},
        // Stator sensors on a standard build: their temperatures on every tick.
        RotationCase{"1002002",
                     {{100, 353, 354},
                      {1, 3, 353, 354},
                      {4, 353, 354},
                      {5, 6, 353, 354},
                      {2, 353, 354},
                      {353, 354}}},
        // With stator sensors their temperatures follow on every tick.
        RotationCase{"1002022",
                     {{100, 353, 354},
                      {1, 3, 353, 354},
                      {4, 353, 354},
                      {5, 6, 353, 354},
                      {2, 353, 354},
                      {343, 353, 354},
                      {344, 353, 354},
                      {353, 353, 354},
                      {354, 353, 354},
                      {353, 354}}}));

// On build 1002022 all eight displays get a value, and ten ticks make one full ten-tick rotation,
// so every step has been read.
TEST(StatusPoll, LiveValuesReachTheirDisplays) {
    MonitorWorld w("1002022");
    w.statusTicks(10);
    // m's readings depend on the time passed in, and each display took its value at an earlier
    // tick, so the comparisons below allow a margin instead of demanding equality.
    const auto m = w.stator->measurements();
    const int64_t now = w.runtime.nowMs();
    // value() is empty until a reading arrives, so outputs 1 and 8 having values shows that the
    // torque steps ran.
    ASSERT_TRUE(w.live.iAnalogOutput1.value() && w.live.iAnalogOutput8.value());
    EXPECT_NEAR(*w.live.iAnalogOutput2.value(), m.speedA(now), 100);
    EXPECT_NEAR(*w.live.iAnalogOutput4.value(), m.speedB(now), 100);
    EXPECT_NEAR(*w.live.iAnalogOutput5.value(), m.rotorTemperature(0, now), 1);
    EXPECT_NEAR(*w.live.iAnalogOutput6.value(), m.rotorTemperature(1, now), 1);
    EXPECT_NEAR(*w.live.iAnalogOutput7.value(), m.statorTemperature(0, now), 1);
    // The displays do not pair with the sensors in index order: outputs 5 and 6 hold the rotor
    // temperatures, 7 holds stator temperature 0, and 3, not 8, holds stator temperature 1.
    EXPECT_NEAR(*w.live.iAnalogOutput3.value(), m.statorTemperature(1, now), 1);
    // The frequencies only while the "Digital Display" is open.
    EXPECT_FALSE(w.live.Frequency1.value());
    // ShowFrequency1Click opens the Digital Display, and only after that do ticks fill the
    // frequencies, so ten more ticks run before the check.
    w.fast.ShowFrequency1Click();
    w.statusTicks(10);
    ASSERT_TRUE(w.live.Frequency1.value() && w.live.Frequency2.value());
    // The value must lie within 20 kHz of the simulator's carrier. Frequency3 stays empty on this
    // build.
    EXPECT_NEAR(*w.live.Frequency1.value(), sim::stator::Measurements::kCarrierHz, 20000);
    EXPECT_FALSE(w.live.Frequency3.value());
}

// Steps 3 and 5 take the build from the "Hardware Version" field; an empty
// field reads as all zeros, speed sensor B.
TEST(StatusPoll, SpeedStepsFollowTheHardwareField) {
    // MonitorWorld is built without a build string. The Hardware field is written directly between
    // runs, and each six-tick run picks up the new text.
    MonitorWorld w;
    w.form.Hardware.setText("1000000");
    // The codes of all six ticks come back in one flat vector. "1000000" gives a rotation that
    // requests 5 but not 4, and "1000002" requests both.
    EXPECT_EQ(w.statusTicks(6), (std::vector<int>{100, 1, 5, 2}));
    w.form.Hardware.setText("1000002");
    EXPECT_EQ(w.statusTicks(6), (std::vector<int>{100, 1, 4, 5, 2}));
    // An empty field gives the same codes as "1000000", and HardwareCode becomes the eight zeros
    // "00000000".
    w.form.Hardware.setText("");
    EXPECT_EQ(w.statusTicks(6), (std::vector<int>{100, 1, 5, 2}));
    EXPECT_EQ(w.connection.HardwareCode, "00000000");
}

TEST(StatusPoll, NothingIsReadWhileTheGraphIsOpenOrThePortClosed) {
    MonitorWorld w;
    // Display1 marks the graph as open. Setting the flag directly tests only the poll's own check
    // of it, with no window involved.
    w.connection.Display1 = true;
    EXPECT_TRUE(w.statusTicks(6).empty());
    w.connection.Display1 = false;
    // After closePort no tick requests anything at all.
    w.connection.closePort();
    EXPECT_TRUE(w.statusTicks(6).empty());
}

TEST(StatusPoll, TestSignalAndMaximumAlarmColourTheWindowAndListTheirTexts) {
    MonitorWorld w;
    w.send("$051\x1b");
    w.send("$190-1000\r");  // any torque is now above the maximum
    // This one tick is the status read, which picks up both the test signal and the latched
    // maximum alarm.
    w.statusTicks(1);
    // 0x10001 is bit 0, the test signal, plus bit 16, the maximum torque alarm; statusTexts gives
    // the same two texts for this word in status_word_test.
    EXPECT_EQ(w.monitor.StatusWord, 0x10001u);
    // Status1 holds the word in decimal, right-aligned in ten characters: 0x10001 = 65537, five
    // digits after five spaces.
    EXPECT_EQ(w.live.Status1.text(), "     65537");
    // The test signal highlights both torque displays.
    EXPECT_TRUE(w.live.iAnalogOutput1.highlighted());
    EXPECT_TRUE(w.live.iAnalogOutput8.highlighted());
    EXPECT_TRUE(w.live.E_AlarmMax1.on());
    // Range 2's field only when it is in use.
    EXPECT_FALSE(w.form.E_AlarmMax2.enabled());
    EXPECT_FALSE(w.live.E_AlarmMax2.on());
    // Only the maximum torque alarm is set, so the minimum torque field and both speed fields stay
    // off.
    EXPECT_FALSE(w.live.E_AlarmMin1.on() || w.live.Edit38.on() || w.live.Edit37.on());

    // Show Status hands the host one list. Its lines are those statusTexts gives for 0x10001, and
    // "RZ2 Torque 1 active" comes from range bits 0.
    w.monitor.Button2Click();
    ASSERT_EQ(w.monitorHost.statusLists.size(), 1u);
    EXPECT_EQ(w.monitorHost.statusLists[0],
              (std::vector<std::string>{"Testsignal active", "RZ2 Torque 1 active",
                                        "Alarm max. Torque"}));

    // Reset Status clears the latched alarm; the test signal stays.
    w.send("$190220\r");
    // Reset Status is sent, and then PollStep = 1 makes the very next tick a status read instead
    // of the rest of the rotation.
    w.monitor.Button3Click();
    w.connection.PollStep = 1;
    w.statusTicks(1);
    // Only bit 0 is left: the alarm bit is gone, while the test signal is still active and keeps
    // the torque display highlighted.
    EXPECT_EQ(w.monitor.StatusWord, 0x1u);
    EXPECT_FALSE(w.live.E_AlarmMax1.on());
    EXPECT_TRUE(w.live.iAnalogOutput1.highlighted());
}

TEST(StatusPoll, SecondRangeAlarmFieldsTurnRedWhenEnabled) {
    // The dual-range build enables range 2's alarm fields, so both maximum fields can turn on.
    MonitorWorld w("2011112");
    ASSERT_TRUE(w.form.E_AlarmMax2.enabled());
    w.send("$192-5000\r");
    w.send("$195100000\r");  // every speed is below this minimum
    // A single status read turns on both maximum torque fields and the minimum speed field,
    // Edit37. The maximum speed field, Edit38, stays off.
    w.statusTicks(1);
    EXPECT_TRUE(w.live.E_AlarmMax1.on());
    EXPECT_TRUE(w.live.E_AlarmMax2.on());
    EXPECT_TRUE(w.live.Edit37.on());
    EXPECT_FALSE(w.live.Edit38.on());
}

TEST(StatusPoll, ShowStatusColoursTheMaximumFieldFromTheHiddenWord) {
    // No tick runs here and only the hidden text is set, so Show Status has to read the word from
    // Status1's text rather than from StatusWord.
    MonitorWorld w;
    w.live.Status1.setText("     71680");  // 0x11800: byte 1 = 24 and the maximum alarm
    // 71680 = 0x10000 + 0x1800: byte 1 holds 24, for which the table has no line, and range bits 0
    // give the torque 1 line.
    w.monitor.Button2Click();
    ASSERT_EQ(w.monitorHost.statusLists.size(), 1u);
    EXPECT_EQ(w.monitorHost.statusLists[0],
              (std::vector<std::string>{"RZ2 Torque 1 active", "Alarm max. Torque"}));
    // Show Status also colours the maximum field from that word, without any status reply.
    EXPECT_TRUE(w.live.E_AlarmMax1.on());
}

TEST(StatusPoll, AMissingStatusReplyStopsOnlyTheFlowIndicator) {
    MonitorWorld w;
    w.send("$190-1000\r");
    // Six ticks first, so a status reply has set the alarm and filled the displays.
    w.statusTicks(6);
    ASSERT_TRUE(w.live.iPipe1.on());
    // A snapshot of what the last good reply left, to compare with after the stator goes silent.
    const std::string status = w.live.Status1.text();
    const double torque = *w.live.iAnalogOutput1.value();
    const uint32_t word = w.monitor.StatusWord;

    w.stator->faults().silent = true;
    // With silent set, the stator gives no replies, and six more ticks span a whole rotation
    // without a status reply.
    w.statusTicks(6);
    // Only the flow indicator reacts. The text, the word, the alarm and the torque keep their last
    // values, and no message or status list appears.
    EXPECT_FALSE(w.live.iPipe1.on());
    EXPECT_EQ(w.live.Status1.text(), status);
    EXPECT_EQ(w.monitor.StatusWord, word);
    EXPECT_TRUE(w.live.E_AlarmMax1.on());
    EXPECT_EQ(*w.live.iAnalogOutput1.value(), torque);
    EXPECT_TRUE(w.host.messages.empty());
    EXPECT_TRUE(w.monitorHost.statusLists.empty());

    w.stator->faults().silent = false;
    w.statusTicks(6);
    // Answers resume, and the next rotation's status reply turns the flow indicator back on.
    EXPECT_TRUE(w.live.iPipe1.on());
}

// A dual-range stator: the active range decides which torque shows, which
// menu item is offered, and which parameters the window holds.
TEST(DualRange, RangeChangesReadAllParametersAndSelectTheAlarmPage) {
    MonitorWorld w("2011112");
    // The first status read sets RangeState 1 without a read-all, so loadWindowShown stays 0.
    w.statusTicks(1);
    EXPECT_EQ(w.connection.RangeState, 1);
    EXPECT_EQ(w.monitorHost.loadWindowShown, 0);
    // In range 1, torque 1's label is enabled and Label43 disabled, output 8 is in error
    // (windows_test shows it as "OFF"), and only HighRange1 is offered.
    EXPECT_TRUE(w.live.torque1Label.enabled());
    EXPECT_FALSE(w.form.Label43.enabled());
    EXPECT_FALSE(w.live.iAnalogOutput1.error());
    EXPECT_TRUE(w.live.iAnalogOutput8.error());
    EXPECT_FALSE(w.live.LowRange1.enabled());
    EXPECT_TRUE(w.live.HighRange1.enabled());

    w.send("$1121\r");
    w.wait(250);
    // PollStep = 1 after the wait makes the next tick the status read that sees range 2.
    w.connection.PollStep = 1;
    // That one tick holds the status read and the whole read-all it starts, so more than 40 codes
    // come back, with 100 first and 101 second.
    const std::vector<int> codes = w.statusTicks(1);
    EXPECT_EQ(w.connection.RangeState, 2);
    // monitorHost.loadWindowShown counts only the read-all started by the range change, while
    // host.loadWindowClosed also counts the one from start-up.
    EXPECT_EQ(w.monitorHost.loadWindowShown, 1);
    EXPECT_GE(w.host.loadWindowClosed, 2);  // start-up's read-all and this one
    // The alarm control shows page 1 for range 2 and page 0 for range 1.
    EXPECT_EQ(w.form.PC_AlarmControl.index(), 1);
    ASSERT_GT(codes.size(), 40u);
    EXPECT_EQ(codes[0], 100);
    EXPECT_EQ(codes[1], 101);  // the read-all's first
    // Every range-dependent item swaps: the label, which torque output is in error, and which
    // range item is offered.
    EXPECT_FALSE(w.live.torque1Label.enabled());
    EXPECT_TRUE(w.form.Label43.enabled());
    EXPECT_TRUE(w.live.iAnalogOutput1.error());
    EXPECT_FALSE(w.live.iAnalogOutput8.error());
    EXPECT_TRUE(w.live.LowRange1.enabled());
    EXPECT_FALSE(w.live.HighRange1.enabled());

    // The same range again: nothing read again.
    w.connection.PollStep = 1;
    // A status read in the unchanged range requests nothing beyond 100.
    EXPECT_EQ(w.statusTicks(1), std::vector<int>{100});

    // Going back to range 1 starts another read-all, so loadWindowShown reaches 2 and the alarm
    // page returns to 0.
    w.send("$1120\r");
    w.wait(250);
    w.connection.PollStep = 1;
    EXPECT_GT(w.statusTicks(1).size(), 40u);
    EXPECT_EQ(w.connection.RangeState, 1);
    EXPECT_EQ(w.monitorHost.loadWindowShown, 2);
    EXPECT_EQ(w.form.PC_AlarmControl.index(), 0);
}

TEST(DualRange, AStatorStartingInRangeTwoIsReadAgainAtOnce) {
    MonitorWorld w("2011112");
    w.send("$1121\r");
    w.wait(250);
    // No tick has run in range 1 here. The first status read already finds range 2 and starts the
    // read-all, whereas a first read in range 1 starts none.
    EXPECT_GT(w.statusTicks(1).size(), 40u);
    EXPECT_EQ(w.connection.RangeState, 2);
    EXPECT_EQ(w.form.PC_AlarmControl.index(), 1);
}

TEST(DualRange, RangeBitsTwoAndThreeChangeNothing) {
    for (const int bits : {2, 3}) {
        // A fresh world for each value, so the state left by bits 2 cannot carry over to bits 3.
        MonitorWorld w("2011112");
        w.statusTicks(1);
        ASSERT_EQ(w.connection.RangeState, 1);
        // The stator now reports range bits 2 or 3. The word keeps them, but RangeState, the items
        // and the page stay at range 1, and nothing is read beyond the status.
        w.stator->reportRangeBits(bits);
        w.connection.PollStep = 1;
        EXPECT_EQ(w.statusTicks(1), std::vector<int>{100}) << bits;
        // kRangeShift places the two range bits, and masking with 3 reads them back from the word.
        EXPECT_EQ(static_cast<int>((w.monitor.StatusWord >> st::kRangeShift) & 3), bits);
        EXPECT_EQ(w.connection.RangeState, 1);
        EXPECT_TRUE(w.live.torque1Label.enabled());
        EXPECT_TRUE(w.live.HighRange1.enabled());
        EXPECT_EQ(w.form.PC_AlarmControl.index(), 0);
    }
}

TEST(DualRange, ASingleRangeStatorNeverFollowsARange) {
    MonitorWorld w;
    w.statusTicks(6);
    // A MonitorWorld without a build string follows no range: RangeState stays 0 and both range
    // items stay enabled.
    EXPECT_EQ(w.connection.RangeState, 0);
    EXPECT_TRUE(w.live.LowRange1.enabled());
    EXPECT_TRUE(w.live.HighRange1.enabled());
}

// A long stator operation (range switch) ends with the first status reply
// after it: the cursor and progress window come back, the outputs' sources
// are read again.
TEST(LongOperation, TheNextStatusReplyCompletesItAndRereadsTheOutputSources) {
    MonitorWorld w("2011112");
    // Three ticks get the first status reply and its cursor restore out of the way, and restored
    // keeps the count as a baseline.
    w.statusTicks(3);
    w.send("$19612\r");
    w.send("$1973\r");
    // The two flags are set as a long operation would leave them, after the two commands sent to
    // the stator.
    w.connection.AwaitStatusAfterCommand = true;
    w.connection.ReReadOutputAssignment = true;
    const int restored = w.monitorHost.cursorRestored;

    const std::vector<int> codes = w.statusTicks(1);
    // The rotation stood at its fourth tick, yet this tick reads the status, followed by 196 and
    // 197 for the two output sources.
    EXPECT_EQ(codes, (std::vector<int>{100, 196, 197}));
    EXPECT_FALSE(w.connection.AwaitStatusAfterCommand);
    EXPECT_FALSE(w.connection.ReReadOutputAssignment);
    EXPECT_EQ(w.monitorHost.progressClosed, 1);
    EXPECT_GT(w.monitorHost.cursorRestored, restored);
    // The combo boxes show the sources that 196 and 197 returned.
    EXPECT_EQ(w.form.ComboBox11.selectedText(), "Torque 1 Filter B");
    EXPECT_EQ(w.form.ComboBox13.selectedText(), "Torque 2 Filter A");
    // After completion the rotation stands at PollStep 2.
    EXPECT_EQ(w.connection.PollStep, 2);
}

TEST(LongOperation, WaitsWhileTheStatorIsSilentAndSkipsTheSourcesAfterAnError) {
    MonitorWorld w;
    w.connection.AwaitStatusAfterCommand = true;
    w.connection.ReReadOutputAssignment = true;
    // The rotation starts at PollStep 4. While the stator is silent, the flag holds through three
    // ticks and no progress window is closed.
    w.connection.PollStep = 4;
    w.stator->faults().silent = true;
    w.statusTicks(3);
    EXPECT_TRUE(w.connection.AwaitStatusAfterCommand);
    EXPECT_EQ(w.monitorHost.progressClosed, 0);

    w.stator->faults().silent = false;
    // ResponseError is set before the reply, so the status read alone completes the operation and
    // the reads of 196 and 197 are skipped.
    w.connection.ResponseError = true;
    EXPECT_EQ(w.statusTicks(1), std::vector<int>{100});
    EXPECT_FALSE(w.connection.AwaitStatusAfterCommand);
    EXPECT_FALSE(w.connection.ReReadOutputAssignment);
    EXPECT_EQ(w.monitorHost.progressClosed, 1);
}

TEST(LongOperation, TheFirstStatusReplyRestoresTheCursorOnce) {
    MonitorWorld w;
    // StatusSeen is false until the first reply. Twelve ticks bring two status replies, but the
    // cursor is restored only once.
    EXPECT_FALSE(w.connection.StatusSeen);
    w.statusTicks(12);
    EXPECT_TRUE(w.connection.StatusSeen);
    EXPECT_EQ(w.monitorHost.cursorRestored, 1);
}

// --- diagnosis ---

struct DiagnosisCase {
    // Firmware handed to MonitorWorld; it decides how many levels the diagnosis rotation reads.
    double firmware;
    // How many ticks to run; each case runs past one rotation so that the wrap shows.
    int ticks;
    std::vector<int> codes;  // one whole rotation and the start of the next
};

void PrintTo(const DiagnosisCase& c, std::ostream* os) {
    *os << "firmware " << c.firmware;
}

class DiagnosisRotation : public ::testing::TestWithParam<DiagnosisCase> {};

TEST_P(DiagnosisRotation, ReadsTheLevelsTheFirmwareHas) {
    MonitorWorld w("1000001", GetParam().firmware);
    // Diagnostics1Click sets Display4, and the poll then runs the diagnosis rotation in place of
    // the status one, so 100 never appears among the codes.
    w.monitor.Diagnostics1Click();
    EXPECT_TRUE(w.connection.Display4);
    EXPECT_EQ(w.statusTicks(GetParam().ticks), GetParam().codes);
}

// At 150, ticks 1 to 8 read steps 1 to 8, and ticks 9 and 10 already read 314 and 316 again. At
// 200, ticks 9 to 12 are empty and tick 13 reads 314. At 250, ticks 9 to 11 read 317 to 319, tick
// 12 (step 0) is empty, and tick 13 reads 314, which gives twelve codes in thirteen ticks.
INSTANTIATE_TEST_SUITE_P(
    Versions, DiagnosisRotation,
    ::testing::Values(
        // Steps 1 to 8, then straight back to the start.
        DiagnosisCase{150, 10, {314, 316, 315, 312, 311, 301, 302, 303, 314, 316}},
        // Exactly 2: no extra levels, but no early return either; steps
        // 9 to 11 and 0 pass without a request.
        DiagnosisCase{200, 13, {314, 316, 315, 312, 311, 301, 302, 303, 314}},
        DiagnosisCase{250, 13, {314, 316, 315, 312, 311, 301, 302, 303, 317, 318, 319, 314}}));

TEST(Diagnosis, LevelsShowInTheWindowAndTheProductionTestFields) {
    MonitorWorld w("1000001", 250);
    w.monitor.Diagnostics1Click();
    // At firmware 250, twelve ticks cover the full rotation, so every level has been read once.
    w.statusTicks(12);
    const DiagnosisForm& d = w.live.diagnosis;
    using V = TestFieldControl::Verdict;
    ASSERT_TRUE(d.Display1.value() && d.iLedBar1.value());
    EXPECT_NEAR(*d.Display1.value(), 2.30, 0.05);
    // iLedBar1 shows ten times Display1, so 2.30 becomes 23.0.
    EXPECT_NEAR(*d.iLedBar1.value(), 23.0, 0.5);
    EXPECT_NEAR(*d.iLedBar2.value(), 21.5, 0.5);
    EXPECT_NEAR(*d.Display2.value(), 36.5, 0.5);
    // Display2 and the thermometer show the same reading and are compared exactly.
    EXPECT_EQ(*d.Display2.value(), *d.iThermometer1.value());
    EXPECT_NEAR(*d.Display4.value(), 24.05, 0.1);
    EXPECT_NEAR(*d.Display5.value(), 24.30, 0.1);
    EXPECT_NEAR(*d.HiddenOutput3.value(), -14.97, 0.1);
    // The production test fields hold the levels as text with one decimal: 2.30 becomes "2.3", and
    // Edit93 is HiddenOutput3 formatted the same way.
    EXPECT_EQ(d.Edit86.text(), "2.3");
    EXPECT_EQ(d.Edit93.text(), platform::formatFixed(*d.HiddenOutput3.value(), 1));
    // Each of the eight fields has the verdict Green for this stator with its rotor.
    for (const TestFieldControl* f :
         {&d.Edit86, &d.Edit87, &d.Edit88, &d.Edit89, &d.Edit90, &d.Edit91, &d.Edit92, &d.Edit93})
        EXPECT_EQ(f->verdict(), V::Green);
    EXPECT_FALSE(d.AlarmTorque.on() || d.AlarmSpeed.on() || d.AlarmIR.on());
    // DiagnosisReadings holds a value only for the steps that read a level; steps 6 to 8, codes
    // 301 to 303, leave none.
    for (int step : {1, 2, 3, 4, 5, 9, 10, 11}) EXPECT_TRUE(d.DiagnosisReadings[step]) << step;
    for (int step : {6, 7, 8}) EXPECT_FALSE(d.DiagnosisReadings[step]) << step;
    // Step 4's reading is the temperature shown on Display2.
    EXPECT_NEAR(*d.DiagnosisReadings[4], 36.5, 0.5);
}

TEST(Diagnosis, WithoutARotorTheSignalLevelsAreRedAndTheIrAlarmOn) {
    MonitorWorld w("1000001", 250);
    // The rotor is removed before the window opens, so every reading in the rotation is taken
    // without it.
    w.stator->state().rotorPresent = false;
    w.monitor.Diagnostics1Click();
    w.statusTicks(12);
    const DiagnosisForm& d = w.live.diagnosis;
    // The first two fields turn Red and the third stays Green. The IR alarm comes on, while the
    // torque alarm stays off.
    EXPECT_EQ(d.Edit86.verdict(), TestFieldControl::Verdict::Red);
    EXPECT_EQ(d.Edit87.verdict(), TestFieldControl::Verdict::Red);
    EXPECT_EQ(d.Edit88.verdict(), TestFieldControl::Verdict::Green);
    EXPECT_TRUE(d.AlarmIR.on());
    EXPECT_FALSE(d.AlarmTorque.on());
}

TEST(Diagnosis, AlarmLedsSwitchTheOutputsAndClosingOffersAReset) {
    MonitorWorld w("1000001", 250);
    w.monitor.Diagnostics1Click();
    // Eight ticks read steps 1 to 8, including step 7, code 302, and the speed alarm LED is off.
    w.statusTicks(8);
    ASSERT_FALSE(w.live.diagnosis.AlarmSpeed.on());

    // The LED is off, so the double click asks to switch it on. This sends one request, sets
    // AlarmChanged and leaves Timer_status running.
    w.monitor.alarmLedDoubleClick(2);
    EXPECT_EQ(w.requests(), std::vector<std::string>{"$3021<CR>"});
    EXPECT_TRUE(w.monitor.AlarmChanged);
    EXPECT_TRUE(w.connection.Timer_status->enabled());
    w.connection.Timer_status->stop();
    // With the timer stopped and PollStep 7, the single tick reads step 7, code 302, and after it
    // the LED shows on.
    w.connection.PollStep = 7;
    w.statusTicks(1);
    EXPECT_TRUE(w.live.diagnosis.AlarmSpeed.on());

    // The LED is now on, so the same double click sends the off request. The log is then cleared
    // so that the requests made on closing stand alone.
    w.monitor.alarmLedDoubleClick(2);
    EXPECT_EQ(w.requests(), std::vector<std::string>{"$3020<CR>"});
    w.stator->log().clear();

    // answer = true answers the reset question with Yes, and closing sends the same "$053<ESC>"
    // that Reset Status sends.
    w.monitorHost.answer = true;
    w.monitor.diagnosisClosed();
    ASSERT_EQ(w.monitorHost.questions.size(), 1u);
    EXPECT_EQ(w.monitorHost.questions[0].first, "Alarm output changed manual");
    EXPECT_EQ(w.monitorHost.questions[0].second, "Do you want to reset the status?");
    EXPECT_EQ(w.requests(), std::vector<std::string>{"$053<ESC>"});
    // Closing clears AlarmChanged and Display4, sets PollStep 2 and restarts Timer_status.
    EXPECT_FALSE(w.monitor.AlarmChanged);
    EXPECT_FALSE(w.connection.Display4);
    EXPECT_EQ(w.connection.PollStep, 2);
    EXPECT_TRUE(w.connection.Timer_status->enabled());
}

TEST(Diagnosis, ClosingWithoutAChangeOrWithNoAsksOrSendsNothingMore) {
    MonitorWorld w;
    w.monitor.Diagnostics1Click();
    // Opening and closing without a double click asks nothing and sends nothing.
    w.monitor.diagnosisClosed();
    EXPECT_TRUE(w.monitorHost.questions.empty());
    EXPECT_TRUE(w.requests().empty());

    w.monitor.Diagnostics1Click();
    // A double click on LED 3 sets AlarmChanged. The log is then cleared so that only the requests
    // made on closing are left.
    w.monitor.alarmLedDoubleClick(3);
    w.stator->log().clear();
    w.monitorHost.answer = false;
    // With the graph flagged open and Timer_status stopped, closing hands the poll back to
    // TimerMessen, and Timer_status stays off.
    w.connection.Display1 = true;  // the graph is open behind it
    w.connection.Timer_status->stop();
    w.monitor.diagnosisClosed();
    // The question is still asked. No sends nothing, and AlarmChanged is cleared anyway.
    EXPECT_EQ(w.monitorHost.questions.size(), 1u);
    EXPECT_TRUE(w.requests().empty());
    EXPECT_FALSE(w.monitor.AlarmChanged);
    EXPECT_TRUE(w.connection.TimerMessen->enabled());
    EXPECT_FALSE(w.connection.Timer_status->enabled());
}

TEST(Diagnosis, ResetStatusPausesTheGraphPollWhileTheGraphIsOpen) {
    MonitorWorld w;
    w.connection.Display1 = true;
    // With the graph flagged open, Reset Status sends "$053<ESC>" and leaves TimerMessen running.
    w.monitor.Button3Click();
    EXPECT_EQ(w.requests(), std::vector<std::string>{"$053<ESC>"});
    EXPECT_TRUE(w.connection.TimerMessen->enabled());
}

}  // namespace
