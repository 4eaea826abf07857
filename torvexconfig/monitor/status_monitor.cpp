/*
 * Drives the slow status poll that Timer_status runs; the constructor installs its handler and the
 * destructor removes it. A tick does nothing while the port is closed or the "Serial Graph" is
 * open. In diagnosis mode a tick reads one step of an eleven-step table into the diagnosis form.
 * Otherwise it runs one step of a rotation chosen by PollStep: status word, torques, speeds,
 * frequencies, and temperatures on builds that have them. The status word sets alarm fields, the
 * test-signal highlight and, on dual-range builds, the active range, which can trigger a full
 * parameter read. Handlers start diagnosis, toggle alarm outputs, list status texts and restart
 * the poll.
 */
#include "status_monitor.h"

#include "platform/text_format.h"
#include "torvexconfig/link/parameter_protocol.h"

namespace torvex {

namespace {

// Positions (1-based) of the hardware code's characters.
constexpr int kSecondChannel = 4;  // "1", "2": torque 2 present; "2": stator temperatures
constexpr int kVariant = 6;        // "1": dual range, "2": temperature sensors
constexpr int kSpeedSensors = 7;   // "1": sensor A, "0": sensor B, "2": both
constexpr const char* kEmptyHardwareCode = "00000000";

constexpr int kTorque1 = 1;
constexpr int kSpeedB = 2;
constexpr int kTorque2 = 3;
constexpr int kSpeedA = 4;
constexpr int kFrequency1 = 5;
constexpr int kFrequency2 = 6;
constexpr int kRotorTemperature1 = 343;
constexpr int kRotorTemperature2 = 344;
constexpr int kStatorTemperature1 = 353;
constexpr int kStatorTemperature2 = 354;
constexpr int kOutput1Source = 196;
constexpr int kOutput2Source = 197;
constexpr int kFirstAlarmOutput = 301;

constexpr int kRange1Page = 0;
constexpr int kRange2Page = 1;

// Versions that gate diagnosis steps: from step 8 back to the start below
// it, steps 9-11 above it.
constexpr double kDiagnosisExtraVersion = 2.0;
constexpr int kLastBasicDiagnosisStep = 8;

// The analog outputs' source names by the value of codes 196 and 197.
struct SourceName {
    int value;
    const char* name;
};
constexpr SourceName kSourceNames[] = {
    {0, "Speed B"},  {1, "Torque 1 Filter A"},  {3, "Torque 2 Filter A"},
    {11, "Speed A"}, {12, "Torque 1 Filter B"}, {13, "Torque 2 Filter B"},
};

// The match must be exact. An unknown value gives nullptr, which leaves the combo box's selection
// as it was.
const char* sourceName(double value) {
    for (const SourceName& s : kSourceNames)
        if (s.value == value) return s.name;
    return nullptr;
}

// One step of the diagnosis rotation: where its reading goes.
struct DiagnosisStep {
    int code;
    // Pointers to members let one table entry name any control of a DiagnosisForm. A null member
    // means the step has no such target.
    ValueControl DiagnosisForm::*bar;  // value x 10
    ValueControl DiagnosisForm::*display;
    ValueControl DiagnosisForm::*second;  // a second display of the same value
    FlagControl DiagnosisForm::*led;      // on when the value is 1
    TestFieldControl DiagnosisForm::*field;
    double low, high;  // the field is green inside
    // The field takes only values above this (a missing supply reads near 0).
    double fieldAbove;
    bool kept;  // kept in DiagnosisReadings
};

// This bound lies below any reading, so those steps always update their field.
constexpr double kAny = -1e300;
using D = DiagnosisForm;
// Entry n-1 is diagnosis step n. The codes are not in step order: step 2 reads 316 and step 3
// reads 315.
const DiagnosisStep kDiagnosisTable[] = {
    {314, &D::iLedBar1, &D::Display1, nullptr, nullptr, &D::Edit86, 1, 3.5, kAny, true},
    {316, nullptr, &D::Display5, nullptr, nullptr, &D::Edit88, 22, 26.5, kAny, true},
    {315, &D::iLedBar2, &D::Display3, nullptr, nullptr, &D::Edit87, 1, 3.5, kAny, true},
    {312, nullptr, &D::iThermometer1, &D::Display2, nullptr, &D::Edit89, 20, 60, kAny, true},
    {311, nullptr, &D::Display4, nullptr, nullptr, &D::Edit90, 22, 26, 4, true},
    {301, nullptr, nullptr, nullptr, &D::AlarmTorque, nullptr, 0, 0, kAny, false},
    {302, nullptr, nullptr, nullptr, &D::AlarmSpeed, nullptr, 0, 0, kAny, false},
    {303, nullptr, nullptr, nullptr, &D::AlarmIR, nullptr, 0, 0, kAny, false},
    {317, nullptr, &D::HiddenOutput1, nullptr, nullptr, &D::Edit91, 14, 16, kAny, true},
    {318, nullptr, &D::HiddenOutput2, nullptr, nullptr, &D::Edit92, 3, 3.6, kAny, true},
    {319, nullptr, &D::HiddenOutput3, nullptr, nullptr, &D::Edit93, -15.5, -13, kAny, true},
};
// There is one entry per diagnosis step, so kDiagnosisTable[step - 1] stays in bounds for steps 1
// to kSteps.
static_assert(std::size(kDiagnosisTable) == DiagnosisForm::kSteps);

constexpr double kLedBarScale = 10;

void showDiagnosis(DiagnosisForm& form, const DiagnosisStep& step, int number, double value) {
    // The bar shows the value times ten. For example, 2.5 shows as 25.
    if (step.bar) (form.*step.bar).setValue(value * kLedBarScale);
    if (step.display) (form.*step.display).setValue(value);
    if (step.second) (form.*step.second).setValue(value);
    // The LED is on only for exactly 1. Any other reading turns it off.
    if (step.led) (form.*step.led).setOn(value == 1);
    // Step 5 ignores readings of 4 or less, so its field keeps its last result. The range check is
    // inclusive: for step 1, 3.5 is green and 3.6 is red.
    if (step.field && value > step.fieldAbove) {
        constexpr int kWidth = 3;
        (form.*step.field)
            .setResult(platform::formatFixed(value, 1, kWidth),
                       step.low <= value && value <= step.high);
    }
    // DiagnosisReadings is indexed by step number 1 to 11, so slot 0 stays unused.
    if (step.kept) form.DiagnosisReadings[static_cast<size_t>(number)] = value;
}

}  // namespace

StatusMonitor::StatusMonitor(StatorConnection& connection, ParameterForm& parameters,
                             MonitorForm& form, MonitorHost& host, ReadAll& readAll,
                             ParameterWriter& writer)
    : connection_(connection),
      parameters_(parameters),
      form_(form),
      host_(host),
      readAll_(readAll),
      writer_(writer),
      link_(connection) {
    connection_.Timer_status->onTimer = [this] { Timer_statusTimer(); };
}

StatusMonitor::~StatusMonitor() {
    connection_.Timer_status->onTimer = nullptr;
}

void StatusMonitor::Timer_statusTimer() {
    // Diagnosis comes before the graph check, so diagnosis ticks run even while Display1 is set.
    // With the graph open and no diagnosis, the fast poll does the reading.
    if (!connection_.ComOpen) return;
    if (connection_.Display4) return diagnosisTick();
    if (connection_.Display1) return;
    normalTick();
}

void StatusMonitor::normalTick() {
    // A command waiting for its status forces the status step, so its completion is seen on this
    // tick.
    if (connection_.AwaitStatusAfterCommand) connection_.PollStep = 1;
    const bool temperatures = hardwareChar(kVariant) == '2';
    // PollStep 0 and steps above 5 read nothing in this switch.
    switch (connection_.PollStep) {
        case 1:
            statusStep();
            break;
        case 2:
            readTorque();
            break;
        case 3:
            refreshHardwareCode();
            if (hardwareChar(kSpeedSensors) == '1' || hardwareChar(kSpeedSensors) == '2')
                readInto(kSpeedA, form_.iAnalogOutput2);
            break;
        case 4:
            readFrequencies();
            break;
        case 5:
            refreshHardwareCode();
            if (hardwareChar(kSpeedSensors) == '0' || hardwareChar(kSpeedSensors) == '2')
                readInto(kSpeedB, form_.iAnalogOutput4);
            break;
        default:
            break;
    }
    // Steps 6 to 9 read temperatures only on builds whose sixth character is '2'.
    if (temperatures) {
        switch (connection_.PollStep) {
            case 6:
                readInto(kRotorTemperature1, form_.iAnalogOutput5);
                break;
            case 7:
                readInto(kRotorTemperature2, form_.iAnalogOutput6);
                break;
            case 8:
                readInto(kStatorTemperature1, form_.iAnalogOutput7);
                break;
            case 9:
                readInto(kStatorTemperature2, form_.iAnalogOutput3);
                break;
            default:
                break;
        }
    }
    // Stator temperatures follow closely when the stator has its own sensors,
    // with or without the rotor's: their displays show on both builds.
    if (hardwareChar(kSecondChannel) == '2') {
        // These two reads run on every normal tick, whatever PollStep is.
        readInto(kStatorTemperature1, form_.iAnalogOutput7);
        readInto(kStatorTemperature2, form_.iAnalogOutput3);
    }
    const int last = temperatures ? kTemperatureSteps : kStandardSteps;
    // After the last step the rotation passes through 0 and then returns to 1. For example, with
    // last 5 it goes 1, 2, 3, 4, 5, 0, 1.
    connection_.PollStep = connection_.PollStep >= last ? 0 : connection_.PollStep + 1;
}

void StatusMonitor::statusStep() {
    const auto reply = link_.request(readRequest(kStatusCode));
    // No reply, or a reply for another code, stops the pipe from flowing. Command completion and
    // the status word are then left for a later status step.
    if (!reply || reply->code != kStatusCode) {
        form_.iPipe1.setOn(false);
        return;
    }
    completeCommand();
    // The cursor is restored once, on the first status seen.
    if (!connection_.StatusSeen) {
        connection_.StatusSeen = true;
        host_.restoreCursor();
    }
    applyStatus(reply->value);
}

void StatusMonitor::completeCommand() {
    if (!connection_.AwaitStatusAfterCommand) return;
    connection_.AwaitStatusAfterCommand = false;
    host_.restoreCursor();
    host_.closeProgressWindow();
    // A command that needs no output re-read ends here.
    if (!connection_.ReReadOutputAssignment) return;
    connection_.ReReadOutputAssignment = false;
    // The flag is cleared either way. The re-read is skipped when a response error is already set.
    if (!connection_.ResponseError) reReadOutputAssignment();
}

void StatusMonitor::reReadOutputAssignment() {
    const std::pair<int, ChoiceControl*> outputs[] = {{kOutput1Source, &parameters_.ComboBox11},
                                                      {kOutput2Source, &parameters_.ComboBox13}};
    // A failed code marks ResponseError and moves on to the next output.
    for (const auto& [code, box] : outputs) {
        const auto reply = link_.request(readRequest(code));
        if (!reply || reply->code != code) {
            connection_.ResponseError = true;
            continue;
        }
        if (const char* name = sourceName(reply->value)) box->selectText(name);
    }
}

void StatusMonitor::applyStatus(double value) {
    form_.Status1.setText(statusText(value));
    form_.iPipe1.setOn(true);
    // StatusWord is parsed back from the text that Status1 now shows, so what is decoded matches
    // what is displayed.
    StatusWord = statusWordFromText(form_.Status1.text());
    const StatusEffects effects = decodeStatus(StatusWord);
    applyEffects(effects);
    // Range following applies only to dual-range builds, whose sixth character is '1'.
    if (hardwareChar(kVariant) == '1') followRange(effects.range);
}

void StatusMonitor::applyEffects(const StatusEffects& effects) {
    form_.iAnalogOutput1.setHighlighted(effects.testSignal);
    form_.iAnalogOutput8.setHighlighted(effects.testSignal);
    form_.E_AlarmMax1.setOn(effects.alarmMaxTorque);
    // The second-channel alarm fields light only while the parameter form enables them.
    form_.E_AlarmMax2.setOn(effects.alarmMaxTorque && parameters_.E_AlarmMax2.enabled());
    form_.E_AlarmMin1.setOn(effects.alarmMinTorque);
    form_.E_AlarmMin2.setOn(effects.alarmMinTorque && parameters_.E_AlarmMin2.enabled());
    form_.Edit38.setOn(effects.alarmMaxSpeed);
    form_.Edit37.setOn(effects.alarmMinSpeed);
}

void StatusMonitor::followRange(int range) {
    // Any range other than 0 or 1 leaves the labels, displays and menu items unchanged.
    if (range != 0 && range != 1) return;
    const bool first = range == 0;
    form_.torque1Label.setEnabled(first);
    form_.iAnalogOutput1.setError(!first);
    parameters_.Label43.setEnabled(!first);
    form_.iAnalogOutput8.setError(first);
    form_.LowRange1.setEnabled(!first);
    form_.HighRange1.setEnabled(first);

    // RangeState starts at 0. The first status in range 0 only records 1. Range 1 goes from 0
    // through 1 to 2, with a full read and alarm page 1. A later switch back to range 0 goes from
    // 2 to 1, with a read and page 0. Repeated statuses in the same range do nothing.
    int& state = connection_.RangeState;
    if (first) {
        if (state == 0) {
            state = 1;
        } else if (state == 2) {
            switchRange(1, kRange1Page);
        }
    } else {
        if (state == 0) state = 1;
        if (state == 1) switchRange(2, kRange2Page);
    }
}

void StatusMonitor::switchRange(int newState, int alarmPage) {
    // The parameters shown belong to the active range.
    connection_.RangeState = newState;
    host_.showLoadWindow();
    readAll_.Button1Click();
    parameters_.PC_AlarmControl.select(alarmPage);
}

void StatusMonitor::readTorque() {
    readInto(kTorque1, form_.iAnalogOutput1);
    // Torque 2 is read only when the fourth character is '1' or '2'.
    if (hardwareChar(kSecondChannel) == '1' || hardwareChar(kSecondChannel) == '2')
        readInto(kTorque2, form_.iAnalogOutput8);
}

void StatusMonitor::readFrequencies() {
    // The frequency is read even while the "Digital Display" is closed, but it is shown only while
    // Display3 is set.
    if (const auto v = link_.read(kFrequency1); v && connection_.Display3)
        form_.Frequency1.setValue(*v);
    if (hardwareChar(kSecondChannel) != '1' && hardwareChar(kSecondChannel) != '2') return;
    if (const auto v = link_.read(kFrequency2); v && connection_.Display3)
        form_.Frequency2.setValue(*v);
}

void StatusMonitor::readInto(int code, ValueControl& display) {
    // A missing reply leaves the display at its last value.
    if (const auto value = link_.read(code)) display.setValue(*value);
}

void StatusMonitor::refreshHardwareCode() {
    const std::string text = platform::trim(parameters_.Hardware.text());
    // A blank Hardware field becomes kEmptyHardwareCode rather than an empty string, so
    // hardwareChar finds a character at each of its eight positions.
    connection_.HardwareCode = text.empty() ? kEmptyHardwareCode : text;
}

char StatusMonitor::hardwareChar(int position) const {
    const std::string& code = connection_.HardwareCode;
    // The position is 1-based. A position past the end gives '\0'.
    return static_cast<size_t>(position) <= code.size() ? code[static_cast<size_t>(position) - 1]
                                                        : '\0';
}

void StatusMonitor::diagnosisTick() {
    // PollStep is shared with the normal rotation. Diagnostics1Click sets it to 1 and
    // diagnosisClosed sets it to 2.
    int& step = connection_.PollStep;
    const double version = connection_.SoftwareVersion;
    // At exactly version 2.0, steps 9 to 11 do not run and do not cause the reset below, so each
    // takes an idle tick before the rotation wraps.
    const bool runs = step >= 1 && step <= kDiagnosisSteps &&
                      (step <= kLastBasicDiagnosisStep || version > kDiagnosisExtraVersion);
    if (runs) {
        const DiagnosisStep& s = kDiagnosisTable[step - 1];
        if (const auto value = link_.read(s.code)) showDiagnosis(form_.diagnosis, s, step, *value);
        // Below version 2.0, step becomes 0 here and then 1 below, so the rotation covers steps 1
        // to 8 only.
        if (step == kLastBasicDiagnosisStep && version < kDiagnosisExtraVersion) step = 0;
    }
    // After step 11 the step becomes 0. That tick reads nothing and moves on to 1.
    step = step >= kDiagnosisSteps ? 0 : step + 1;
}

void StatusMonitor::Button2Click() {
    StatusWord = statusWordFromText(form_.Status1.text());
    host_.showStatusList(statusTexts(StatusWord));
    // This only ever turns the maximum-torque alarm field on, never off.
    if (decodeStatus(StatusWord).alarmMaxTorque) form_.E_AlarmMax1.setOn(true);
}

void StatusMonitor::Button3Click() {
    writer_.ResetStatus();
}

void StatusMonitor::Diagnostics1Click() {
    connection_.PollStep = 1;
    connection_.Display4 = true;
}

void StatusMonitor::alarmLedDoubleClick(int led) {
    FlagControl* leds[] = {&form_.diagnosis.AlarmTorque, &form_.diagnosis.AlarmSpeed,
                           &form_.diagnosis.AlarmIR};
    // Only LEDs 1 to 3 are accepted. Any other number is ignored.
    if (led < 1 || led > static_cast<int>(std::size(leds))) return;
    const bool on = leds[led - 1]->on();
    {
        ParameterLink::TimerPause pause(connection_);
        // This writes the opposite of the LED's current state, 0 when it is on and 1 when it is
        // off, to outputs 301 to 303. The pause lasts only for the write, because of the enclosing
        // braces.
        link_.write(kFirstAlarmOutput + led - 1, on ? "0" : "1");
    }
    AlarmChanged = true;
}

void StatusMonitor::diagnosisClosed() {
    connection_.Display4 = false;
    // Yes resets the status through Button3Click. The flag is cleared whatever the answer.
    if (AlarmChanged && host_.askYesNo(kAlarmChangedCaption, kAlarmChangedQuestion)) Button3Click();
    AlarmChanged = false;
    // The normal rotation resumes at step 2, the torque reads.
    connection_.PollStep = 2;
    restartPoll();
}

void StatusMonitor::restartPoll() {
    // With the graph open the fast poll restarts. Otherwise the status poll restarts.
    if (connection_.Display1) {
        connection_.TimerMessen->start();
    } else {
        connection_.Timer_status->start();
    }
}

}  // namespace torvex
