/*
 * Runs the three production procedures on a stator. Test codes go out through the ParameterLink,
 * single keys go out on the connection's ComHandle, and every measurement is taken by the bench
 * multimeter through MultimeterLink. Each measurement follows one pattern: reset and configure the
 * meter, route the channel to the monitor, send "meas?", then repeat "read?" and keep only the
 * last value. Messen compares readings with limits and colours the ProductionForm fields, while
 * Kalibrieren walks the stator's calibration screens and types the measured values back. running_
 * keeps all three from starting again while their waits keep the window alive.
 */
#include "production_test.h"

#include "torvexconfig/link/parameter_protocol.h"

#include "platform/text_format.h"

#include <cmath>
#include <string>

namespace torvex {

namespace {

// A reading shown with 4 decimals that lies on a limit is inside it.
constexpr double kLimitSlack = 1e-9;

// Multimeter commands.
constexpr const char* kReset = "*rst";
constexpr const char* kMeasure = "meas?";
constexpr const char* kMonitorOn = "rout:mon:stat on";
constexpr const char* kCurrentFunction = "Func \"Curr\"";
constexpr const char* kNoiseSetUp = "conf:volt:AC 10, 0.0001, (@105)";
constexpr const char* kCalibrationCurrent = "conf:CURR 1, 7, (@121)";
constexpr const char* kTestCurrent = "conf:CURR 1, 0.001, (@121)";
constexpr const char* kCurrentScan = "rout:scan (@121)";
constexpr const char* kCurrentMonitor = "rout:mon (@121)";

// Builds a scanner channel list, e.g. 105 gives "(@105)".
std::string channelList(int channel) {
    return "(@" + std::to_string(channel) + ")";
}

// Inclusive at both ends with kLimitSlack added, so with a set value of 1 V and a limit of 0.005,
// a reading of 1.005 passes and 1.0051 fails.
bool within(double value, double low, double high) {
    return value >= low - kLimitSlack && value <= high + kLimitSlack;
}

// Settling times of the stator's calibration screens.
constexpr int kTerminalStartMs = 2000;
constexpr int kKeyPauseMs = 1500;
constexpr int kMenuKeyPauseMs = 2000;
constexpr int kBetweenValuesMs = 1500;
constexpr int kBeforeNextOutputMs = 1000;
// The stator reads a typed value one key at a time.
constexpr int kTypedCharacterPauseMs = 150;
// Read count per calibration point; output B's two halves and field 81 use half of it, 6.
constexpr int kCalibrationReadings = 12;
// Turns the meter's amperes into the milliamperes typed for the current points, e.g. 0.0199 A
// becomes 19.9.
constexpr double kMilliamperesPerAmpere = 1000;

}  // namespace

// Describes one analog output's sweep; Messen1011Click holds the rows for outputs A, B and C.
struct ProductionTest::AnalogCheck {
    int channel;
    int code;
    int first, last;    // loop p
    int setOffset;      // the stator is set to p + setOffset volts
    int fieldOffset;    // shown in Edit(p + fieldOffset)
    int readingsFirst;  // after the first "meas?", before the loop
    double limit;
};

ProductionTest::ProductionTest(StatorConnection& connection, DiagnosisForm& diagnosis)
    : connection_(connection), link_(connection), form_(diagnosis), multimeter_(connection) {}

// The reply only overwrites value_ and tag_; nothing here looks at it.
void ProductionTest::send(const std::string& command) {
    multimeter_.get_seriell2(command, value_, tag_);
}

// The reset comes first so no setting of the previous channel remains, then a 10 V range on this
// channel, routing to the monitor, and monitoring switched on.
void ProductionTest::setUpChannel(int channel) {
    send(kReset);
    send("conf:volt 10, 0.0001, " + channelList(channel));
    send("rout:mon " + channelList(channel));
    send(kMonitorOn);
}

// Only the last of the k readings is returned; the earlier ones give the meter time to settle.
// With k of 0, or with the port closed, value_ still holds what the previous reading left.
double ProductionTest::readings(int k) {
    for (int i = 0; i < k; ++i) multimeter_.get_seriell2(MultimeterLink::kRead, value_, tag_);
    return value_;
}

void ProductionTest::writeStator(int code, int value) {
    // The pause object lives until the write returns, so the polling stays off for the whole
    // write.
    ParameterLink::TimerPause pause(connection_);
    link_.write(code, std::to_string(value));
}

// Returns false when a procedure is already running. TestAbort is cleared first so an Abort from
// an earlier run does not cut this one short.
bool ProductionTest::Messen1011Click() {
    if (running_) return false;
    running_ = true;
    TestAbort = false;
    if (hooks.showWindow) hooks.showWindow();
    // Row A: p 0..20 sets -10..+10 V into fields 1..21. Row B: the same voltages into fields
    // 29..49, after four settling reads. Row C: p 1..5 sets 1..5 V into fields 50..54 with the
    // wider limit.
    static const AnalogCheck kChecks[] = {
        {kChannelA, kOutputA, 0, 20, -10, 1, 0, kLimitAB},
        {kChannelA + 1, kOutputA + 1, 0, 20, -10, 29, 4, kLimitAB},
        {kChannelA + 2, kOutputA + 2, 1, 5, 0, 49, 2, kLimitC},
    };
    for (const AnalogCheck& check : kChecks) checkAnalog(check);
    // Abort stops the output sweeps only; these always run.
    for (int j = 1; j <= 3; ++j) checkDigital(j);
    checkResetButton();
    checkNoise();
    running_ = false;
    return true;
}

// Each step sets the stator output, takes four reads and shows the last with 4 decimals, green
// when it lies within plus or minus limit of the set voltage. Example: output A at p 3 sets -7 V
// into field 4, and a reading of -7.0032 passes.
void ProductionTest::checkAnalog(const AnalogCheck& check) {
    constexpr int kReadings = 4;
    setUpChannel(check.channel);
    send(kMeasure);
    if (check.readingsFirst > 0) readings(check.readingsFirst);
    // TestAbort is checked before each step, so Abort ends the sweep after the step in progress.
    for (int p = check.first; p <= check.last && !TestAbort; ++p) {
        const int set = p + check.setOffset;
        writeStator(check.code, set);
        const double v = readings(kReadings);
        form_.Edit(p + check.fieldOffset)
            .setResult(platform::formatFixed(v, 4),
                       within(v, set - check.limit, set + check.limit));
    }
}

// Switches the digital output on before routing its channel and reads it against 4.5..5.5 V, then
// switches it off and reads it against plus or minus 0.5 V. Output 2 uses code 302, channel 109
// and fields 96 and 97.
void ProductionTest::checkDigital(int output) {
    constexpr int kReadings = 2;
    writeStator(kDigitalOutput + output, 1);
    setUpChannel(kChannelDigital + output);
    send(kMeasure);
    double v = readings(kReadings);
    form_.Edit(92 + 2 * output)
        .setResult(platform::formatFixed(v, 1), within(v, kDigitalOnLow, kDigitalOnHigh));
    writeStator(kDigitalOutput + output, 0);
    // The meter stays set up from the on reading; only a new measurement is started.
    send(kMeasure);
    v = readings(kReadings);
    form_.Edit(93 + 2 * output)
        .setResult(platform::formatFixed(v, 1), within(v, -kDigitalOffLimit, kDigitalOffLimit));
}

// After the operator confirms the message, the three digital channels are read in turn into the
// same field 100, so it ends up showing the third output's value.
void ProductionTest::checkResetButton() {
    constexpr int kReadings = 2;
    if (hooks.message) hooks.message("Statortest", "Reset Taster Status druecken");
    TestFieldControl& field = form_.Edit(100);
    for (int j = 1; j <= 3; ++j) {
        setUpChannel(kChannelDigital + j);
        send(kMeasure);
        const double v = readings(kReadings);
        // Only a fault colours it: an output still on after the reset.
        if (v > kResetLimit)
            field.setResult(platform::formatFixed(v, 1), false);
        else
            field.setText(platform::formatFixed(v, 1));
    }
}

// Sets the meter to AC on channel 105 and scales the RMS reading to peak to peak. For example,
// 0.03 becomes 0.0846, which passes the 0..0.1 limit.
void ProductionTest::checkNoise() {
    constexpr int kReadings = 4;
    send(kReset);
    send(kNoiseSetUp);
    send("rout:mon " + channelList(kChannelNoise));
    send(kMonitorOn);
    send(kMeasure);
    const double v = readings(kReadings) * kNoiseFactor;
    form_.Edit(101).setResult(platform::formatFixed(v, 3), within(v, 0, kNoiseLimit));
}

// Same order as setUpChannel: reset, current function, the given configuration on channel 121,
// scan, monitor and monitoring on.
void ProductionTest::setUpCurrent(const char* conf) {
    send(kReset);
    send(kCurrentFunction);
    send(conf);
    send(kCurrentScan);
    send(kCurrentMonitor);
    send(kMonitorOn);
}

// Sends the key without reading any reply. It then sleeps waitMs even when there is no handle, so
// the timing of the screen sequence stays the same.
void ProductionTest::key(char k, int waitMs) {
    // The torque meter's port: no request, no reply, only the key.
    if (connection_.ComHandle) {
        const auto byte = static_cast<uint8_t>(k);
        connection_.ComHandle->write(&byte, 1);
    }
    sleep(waitMs);
}

// A pause comes before every character and kCr ends the entry; with no handle nothing is sent and
// no pause is made.
void ProductionTest::typeValue(const std::string& text) {
    if (!connection_.ComHandle) return;
    for (char c : text) {
        sleep(kTypedCharacterPauseMs);
        const auto byte = static_cast<uint8_t>(c);
        connection_.ComHandle->write(&byte, 1);
    }
    const auto cr = static_cast<uint8_t>(kCr);
    connection_.ComHandle->write(&cr, 1);
}

void ProductionTest::calibrate(int field, double value) {
    // No limits here: whatever is measured is the calibration value.
    const std::string text = platform::formatFixed(value, 4);
    // The same four-decimal text is shown and typed, e.g. 9.99871 becomes "9.9987" in both.
    form_.Edit(field).setText(text);
    typeValue(text);
}

// Drives the stator's terminal blind: every step is a key followed by a fixed wait, and no reply
// is read, so the waits must cover each screen's redraw. TestAbort is not looked at here.
bool ProductionTest::Kalibrieren1Click() {
    if (running_) return false;
    running_ = true;
    if (hooks.showWindow) hooks.showWindow();
    if (hooks.openTerminal) hooks.openTerminal();
    // Pending window events are handled before the two-second start wait.
    connection_.runtime().processMessages();
    sleep(kTerminalStartMs);
    // These three keys lead to the first calibration screen; output A therefore gets no screen key
    // of its own in the loop.
    key('S', kKeyPauseMs);
    key('A', kMenuKeyPauseMs);
    key('A', kKeyPauseMs);

    // Each output: its calibration screen, then the plus and minus point.
    struct Output {
        char screen;
        int channel;
        int field;
    };
    static const Output kOutputs[] = {
        {'A', kChannelA, 73}, {'B', kChannelA + 1, 75}, {'C', kChannelA + 2, 77}};
    for (const Output& o : kOutputs) {
        // Outputs B and C first leave the previous screen with "e", then select their own.
        if (o.screen != 'A') {
            sleep(kBeforeNextOutputMs);
            key('e', kMenuKeyPauseMs);
            key(o.screen, kKeyPauseMs);
        }
        setUpChannel(o.channel);
        send(kMeasure);
        if (o.screen == 'B') {
            // Output B settles in two halves.
            readings(kCalibrationReadings / 2);
            send(kMeasure);
            calibrate(o.field, readings(kCalibrationReadings / 2));
        } else {
            calibrate(o.field, readings(kCalibrationReadings));
        }
        sleep(kBetweenValuesMs);
        // The minus point goes into the next field, e.g. 74 for output A, from twelve further
        // reads without a new "meas?".
        calibrate(o.field + 1, readings(kCalibrationReadings));
    }

    sleep(kBeforeNextOutputMs);
    key('e', kMenuKeyPauseMs);
    key('I', kKeyPauseMs);
    setUpCurrent(kCalibrationCurrent);
    send(kMeasure);
    // The plus and minus current points go to fields 79 and 80 in milliamperes.
    calibrate(79, readings(kCalibrationReadings) * kMilliamperesPerAmpere);
    sleep(kBetweenValuesMs);
    calibrate(80, readings(kCalibrationReadings) * kMilliamperesPerAmpere);
    sleep(kBeforeNextOutputMs);
    // Field 81 only shows a third current reading from six reads; it is not typed to the stator.
    form_.Edit(81).setText(
        platform::formatFixed(readings(kCalibrationReadings / 2) * kMilliamperesPerAmpere, 4));

    // Three "e" keys back out of the calibration menus.
    for (int i = 0; i < 3; ++i) key('e', kMenuKeyPauseMs);
    if (hooks.message) hooks.message("Kalibration", "Kalibration beendet");
    running_ = false;
    return true;
}

// Configures the meter for current on channel 121 and takes six reads; the last is left in value_
// and nothing is written to the form.
bool ProductionTest::stromtest1Click() {
    if (running_) return false;
    running_ = true;
    constexpr int kReadings = 6;
    setUpCurrent(kTestCurrent);
    readings(kReadings);
    running_ = false;
    return true;
}

}  // namespace torvex
