#include "torque_commands.h"

#include "parameter_table.h"
#include "torvexconfig/link/parameter_protocol.h"

#include <cmath>

namespace torvex {

namespace {

constexpr int kOutput1Source = 196;
constexpr int kOutput2Source = 197;
constexpr int kOutput1Range = 200;
constexpr int kOutput2Range = 201;

// What the speed sensor window resets the outputs to: output 1 torque 1
// filter A, output 2 the chosen speed, both -10 V to 10 V.
constexpr const char* kTorque1FilterA = "1";
constexpr const char* kSpeedB = "0";
constexpr const char* kSpeedA = "11";
constexpr const char* kFullRange = "0";
constexpr int kTorque1Entry = 0;
constexpr int kSpeedAEntry = 2;
constexpr int kSpeedBEntry = 3;
constexpr int kFullRangeEntry = 0;
// Code 204's answers that leave speed sensor B in use.
constexpr int kSensorB = 0;
constexpr int kBothSensors = 2;

// Both polls stop before a command and the one of the display mode runs
// after it. The power supply set-up leaves the graph's poll alone unless
// the graph is open.
class CommandPause {
public:
    enum class GraphPoll { Stop, StopWhenShown };
    explicit CommandPause(StatorConnection& connection, GraphPoll graph = GraphPoll::Stop)
        : connection_(connection) {
        if (graph == GraphPoll::Stop || connection_.Display1) connection_.TimerMessen->stop();
        connection_.Timer_status->stop();
    }
    ~CommandPause() {
        if (connection_.Display1) {
            connection_.TimerMessen->start();
        } else {
            connection_.Timer_status->start();
        }
    }
    CommandPause(const CommandPause&) = delete;
    CommandPause& operator=(const CommandPause&) = delete;

private:
    StatorConnection& connection_;
};

// Entry lists built for another stator may be shorter: no entry is then
// better than none of the list's.
void selectIfPresent(ChoiceControl& box, int index) {
    if (index < static_cast<int>(box.entries().size())) box.select(index);
}

}  // namespace

TorqueCommands::TorqueCommands(StatorConnection& connection, ParameterForm& form, CommandHost& host,
                               ReadAll& readAll)
    : connection_(connection), form_(form), host_(host), readAll_(readAll), link_(connection) {
    estSignal1.setText(kTestSignalOn);
}

void TorqueCommands::Torque01Click() {
    CommandPause pause(connection_);
    link_.request(readRequest(kSetZero));
}

void TorqueCommands::estSignal1Click() {
    CommandPause pause(connection_);
    const bool on = estSignal1.text() == kTestSignalOn;
    link_.request(readRequest(on ? kTestSignalOnCode : kTestSignalOffCode));
    const char* caption = on ? kTestSignalOff : kTestSignalOn;
    estSignal1.setText(caption);
    TestSignal1.setText(caption);
}

void TorqueCommands::SetupInducticePowerSupply1Click() {
    CommandPause pause(connection_, CommandPause::GraphPoll::StopWhenShown);
    host_.setBusy(true);
    link_.request(readRequest(kSupplySetup));
    connection_.AwaitStatusAfterCommand = true;
    connection_.ProgressTicks = 0;
    host_.showProgressWindow(kSupplyProgress);
}

void TorqueCommands::LowRange1Click() {
    switchRange(false);
}

void TorqueCommands::HighRange1Click() {
    switchRange(true);
}

void TorqueCommands::switchRange(bool high) {
    CommandPause pause(connection_);
    if (host_.askYesNo(kRangeCaption, high ? kHighRangeQuestion : kLowRangeQuestion))
        link_.write(kSwitchRange, high ? "1" : "0");
    // Either way the wait runs: the next status reply ends it and brings
    // the output assignments the stator now has.
    host_.setBusy(true);
    connection_.AwaitStatusAfterCommand = true;
    connection_.ProgressTicks = 0;
    host_.showProgressWindow(high ? kHighRangeProgress : kLowRangeProgress);
    connection_.ReReadOutputAssignment = true;
}

void TorqueCommands::SpecialRZFunction1Click() {
    {
        CommandPause pause(connection_);
        const bool on = host_.askYesNo(kSpecialCaption, kSpecialQuestion);
        link_.write(kSpecialFunction, on ? "1" : "0");
    }
    readAllAgain();
}

void TorqueCommands::speedSensorChanged() {
    ChoiceControl& box = form_.speedSensorChoice;
    const auto chosen = speedSensorMap().valueOf(box.selectedText());
    if (!chosen) return;
    ParameterLink::TimerPause pause(connection_);
    const int chosenValue = static_cast<int>(*chosen);
    const auto reply = link_.write(kSpeedSensor, std::to_string(chosenValue));
    // Without the stator's answer the user's choice stands.
    int inUse = chosenValue;
    if (reply && reply->code == kSpeedSensor && std::isfinite(reply->value)) {
        inUse = static_cast<int>(std::lround(reply->value));
        if (const auto text = speedSensorMap().textOf(inUse)) box.selectText(*text);
    }
    link_.write(kOutput1Source, kTorque1FilterA);
    selectIfPresent(form_.ComboBox11, kTorque1Entry);
    link_.write(kOutput1Range, kFullRange);
    selectIfPresent(form_.ComboBox12, kFullRangeEntry);
    if (inUse == kSensorB || inUse == kBothSensors) {
        link_.write(kOutput2Source, kSpeedB);
        selectIfPresent(form_.ComboBox13, kSpeedBEntry);
    } else {
        link_.write(kOutput2Source, kSpeedA);
        selectIfPresent(form_.ComboBox13, kSpeedAEntry);
    }
    link_.write(kOutput2Range, kFullRange);
    selectIfPresent(form_.ComboBox14, kFullRangeEntry);
}

void TorqueCommands::speedSensorDone() {
    readAllAgain();
}

void TorqueCommands::readAllAgain() {
    host_.showLoadWindow();
    readAll_.Button1Click();
}

}  // namespace torvex
