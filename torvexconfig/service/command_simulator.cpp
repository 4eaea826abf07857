/*
 * Builds the fixed table of simulator buttons once and sends their requests over a ParameterLink
 * built on the stator connection. Each send holds a ParameterLink::TimerPause for its whole scope.
 * Closing sends both off requests and then asks the ParameterWriter to reset the status.
 */
#include "command_simulator.h"

#include "torvexconfig/link/parameter_protocol.h"

namespace torvex {

namespace {

using C = CommandSimulator;

// Wraps writeRequest so each voltage or frequency button fits on one line. The value is passed as
// text for that parameter code.
SimulatorButton write(const char* name, const char* group, const char* caption, int code,
                      const char* value) {
    return {name, group, caption, writeRequest(code, value)};
}

// The order here is the order buttons() returns, group by group. The names do not run in sequence:
// Button4 is second in Analogue A.
std::vector<SimulatorButton> buildButtons() {
    const char* a = C::kAnalogueA;
    const char* b = C::kAnalogueB;
    const char* c = C::kAnalogueC;
    const char* s = C::kSignalPath;
    return {
        write("Button1", a, "-10V", C::kOutputA, "-10"),
        write("Button4", a, "-8V", C::kOutputA, "-8"),
        write("Button2", a, "-6V", C::kOutputA, "-6"),
        write("Button5", a, "-4V", C::kOutputA, "-4"),
        write("Button6", a, "-2V", C::kOutputA, "-2"),
        write("Button7", a, "0V", C::kOutputA, "0"),
        write("Button8", a, "2V", C::kOutputA, "2"),
        write("Button9", a, "4V", C::kOutputA, "4"),
        write("Button10", a, "6V", C::kOutputA, "6"),
        write("Button11", a, "8V", C::kOutputA, "8"),
        write("Button12", a, "10V", C::kOutputA, "10"),
        write("Button13", b, "-10V", C::kOutputB, "-10"),
        write("Button15", b, "-8V", C::kOutputB, "-8"),
        write("Button14", b, "-6V", C::kOutputB, "-6"),
        write("Button16", b, "-4V", C::kOutputB, "-4"),
        write("Button17", b, "-2V", C::kOutputB, "-2"),
        write("Button18", b, "0V", C::kOutputB, "0"),
        write("Button19", b, "2V", C::kOutputB, "2"),
        write("Button20", b, "4V", C::kOutputB, "4"),
        write("Button21", b, "6V", C::kOutputB, "6"),
        write("Button22", b, "8V", C::kOutputB, "8"),
        write("Button23", b, "10V", C::kOutputB, "10"),
        write("Button24", c, "0V", C::kOutputC, "0"),
        write("Button25", c, "1V", C::kOutputC, "1"),
        write("Button26", c, "2V", C::kOutputC, "2"),
        write("Button27", c, "3V", C::kOutputC, "3"),
        write("Button28", c, "4V", C::kOutputC, "4"),
        write("Button29", c, "5V", C::kOutputC, "5"),
        {"Button3", c, "Simulation Analogue OFF", readRequest(C::kAnalogueOff)},
        // The Torque1 captions do not match the values sent; the stator gets
        // the round ones.
        write("Button30", s, "Torque1 40002 Hz", C::kTorque1, "40000"),
        write("Button37", s, "Torque1 50003 Hz", C::kTorque1, "50000"),
        write("Button33", s, "Torque1 60042 Hz", C::kTorque1, "60000"),
        write("Button38", s, "Torque1 70026 Hz", C::kTorque1, "70000"),
        write("Button34", s, "Torque1 80006 Hz", C::kTorque1, "80000"),
        write("Button31", s, "Torque2 40000 Hz", C::kTorque2, "40000"),
        {"Button35", s, "Torque2 60042 Hz", ""},
        {"Button36", s, "Torque2 80000 Hz", ""},
        {"Button32", s, "Simulation Torque OFF", readRequest(C::kTorqueOff)},
    };
}

}  // namespace

// connection_ is kept for the TimerPause taken on each send, and link_ is built on the same
// connection.
CommandSimulator::CommandSimulator(StatorConnection& connection, ParameterWriter& writer)
    : connection_(connection), writer_(writer), link_(connection) {}

const std::vector<SimulatorButton>& CommandSimulator::buttons() {
    // Built on the first call and shared by all instances, so the pointers button() returns stay
    // valid until the program ends.
    static const std::vector<SimulatorButton> all = buildButtons();
    return all;
}

// A linear search by exact name, in window order.
const SimulatorButton* CommandSimulator::button(const std::string& name) {
    for (const SimulatorButton& b : buttons())
        if (name == b.name) return &b;
    return nullptr;
}

void CommandSimulator::click(const SimulatorButton& button) {
    // Button35 and Button36 have empty requests, so they stop here without pausing the polling.
    if (button.request.empty()) return;
    // The pause lasts until the function returns, so it covers the whole request.
    ParameterLink::TimerPause pause(connection_);
    link_.request(button.request);
}

void CommandSimulator::FormClose() {
    // One pause spans both off requests, so polling does not run between them. The analog
    // simulation goes off before the torque one.
    ParameterLink::TimerPause pause(connection_);
    link_.request(readRequest(kAnalogueOff));
    link_.request(readRequest(kTorqueOff));
    writer_.ResetStatus();
}

}  // namespace torvex
