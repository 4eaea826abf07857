/*
 * Turns bytes that arrive outside requests into full-screen text handed to send_. key picks a
 * screen, and show bumps generation_ before drawing. The measuring screen reschedules itself
 * through the runtime's callAfter. Each callback checks alive_, generation_ and screen_, so a
 * newer screen, a reset or an incoming request stops it. The rotor screen opens a yes/no question
 * that only the next handled key answers. Values come from the StatorSim's parameters, state and
 * measurements at drawing time.
 */
#include "screens.h"

#include "stator_sim.h"

#include "platform/text_format.h"

#include <algorithm>
#include <array>

namespace sim::stator {

namespace {

constexpr uint8_t kSupplyKey = 0xDC;
constexpr int kPromptRow = 24;
constexpr int kNoticeRow = 23;
constexpr int kLabelColumn = 3;    // labels kept clear of column 1: rotor rows live there
constexpr int kStatorColumn = 66;  // the stator screen's values
constexpr int kValueColumn = 20;   // the measuring screen's values
constexpr int kCanRow = 20;
// What the search run reports as found.
constexpr double kSupplyKhz = 125.0;

// Cuts or pads to exactly width characters: "Serial number" (13) padded to 20 gains 7 spaces, and
// a longer label is cut.
std::string padded(const std::string& label, int width) {
    std::string text = label.substr(0, static_cast<size_t>(width));
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

std::string at(int row, int column, const std::string& text) {
    return cursorTo(row, column) + text;
}

// The prompt line ends every screen, so its last value is finished by an ESC.
std::string prompt(const std::string& text) {
    return at(kPromptRow, 1, text);
}

std::string canStateText(int state) {
    static const std::array<const char*, 4> names = {"no error", "error", "not connected",
                                                     "bus off"};
    // A state outside 0-3 still shows its number, with the word "unknown".
    const char* name = state >= 0 && state < static_cast<int>(names.size())
                           ? names[static_cast<size_t>(state)]
                           : "unknown";
    // The number in the first five characters, the word after them.
    return padded(platform::formatInt(state, 2), 5) + " " + name;
}

}  // namespace

std::string cursorTo(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string clearScreen() {
    return "\x1b[2J";
}

TerminalScreens::TerminalScreens(StatorSim& stator, Send send)
    : stator_(stator), send_(std::move(send)) {}

TerminalScreens::~TerminalScreens() = default;

std::string TerminalScreens::keysText() {
    return "terminal keys (outside a request; the stator prints whole screens):\n"
           "  #     main menu\n"
           "  p     stator parameters (values in column 66)\n"
           "  m     measuring values, refreshed (torque 1, torque 2, speed, CAN state)\n"
           "  M     reset the measuring screen's max/min values\n"
           "  r     read rotor data; then y takes them over, n declines\n"
           "  y     search run for the supply frequency\n"
           "  0xDC  special inductive power supply settings\n"
           "  e     back to the main menu, from there out of the terminal\n"
           "  *     out of the terminal\n";
}

void TerminalScreens::key(uint8_t byte) {
    // The question is cleared before the switch so a handled key ends it. The default branch puts
    // it back, so unknown bytes leave it open.
    const bool question = rotorQuestion_;
    rotorQuestion_ = false;
    switch (byte) {
        case '#':
            return show(Screen::Menu);
        case 'p':
            return show(Screen::Parameters);
        case 'm':
            return show(Screen::Measuring);
        case 'r':
            return show(Screen::Rotor);
        case kSupplyKey:
            return show(Screen::Supply);
        case 'y':
            // Only right after the rotor screen does "y" take the data over; otherwise it starts a
            // search run.
            if (!question) return show(Screen::Search);
            takeOverRotorData();
            return show(Screen::Parameters);
        case 'n':
            // Outside the rotor question "n" does nothing.
            if (question) show(Screen::Menu);
            return;
        case 'M':
            // The next measuringValues seeds max and min from the current torque. The notice is
            // sent whatever screen is shown.
            extremesSet_ = false;
            send_(at(kNoticeRow, 1, "Max/Min values reset") + prompt(""));
            return;
        case 'e':
            // None: ignored. Menu: leaves the terminal and clears it. Any other screen: back to
            // the menu.
            if (screen_ == Screen::None) return;
            if (screen_ == Screen::Menu) {
                ++generation_;
                screen_ = Screen::None;
                send_(clearScreen());
                return;
            }
            return show(Screen::Menu);
        case '*':
            // Leaves the terminal without sending anything, and the screen stays on the host's
            // display.
            return reset();
        default:
            rotorQuestion_ = question;
            return;
    }
}

void TerminalScreens::requestArrived() {
    reset();
}

void TerminalScreens::reset() {
    // Any pending measuring refresh sees the new generation and stops.
    ++generation_;
    screen_ = Screen::None;
    rotorQuestion_ = false;
}

void TerminalScreens::show(Screen screen) {
    // Bumped even when the same screen is drawn again, so pressing "m" twice leaves one refresh
    // chain, not two.
    ++generation_;
    screen_ = screen;
    switch (screen) {
        case Screen::None:
            return;
        case Screen::Menu:
            return menu();
        case Screen::Parameters:
            return parameters();
        case Screen::Measuring:
            // The frame is drawn once. Refreshes rewrite only the value column, from row 9 down,
            // and the prompt.
            measuringFrame();
            measuringValues();
            return scheduleRefresh();
        case Screen::Rotor:
            return rotor();
        case Screen::Search:
            return search();
        case Screen::Supply:
            return supply();
    }
}

void TerminalScreens::menu() {
    // The supply entry's label starts with the raw key byte 0xDC.
    std::string out = clearScreen() + at(1, 1, "Torque meter stator - service terminal");
    const std::array<const char*, 8> lines = {
        "p   Stator parameters",    "m   Measuring values",
        "r   Read rotor data",      "y   Search run (supply frequency)",
        "M   Reset max/min values", "\xDC   Special inductive power supply settings",
        "e   Exit the terminal",    "*   Back to the parameter protocol"};
    for (size_t i = 0; i < lines.size(); ++i)
        out += at(4 + static_cast<int>(i), kLabelColumn + 2, lines[i]);
    send_(out + prompt("Select: "));
}

void TerminalScreens::parameters() {
    struct Line {
        int row;
        const char* label;
        int code;
        int decimals;
    };
    static const std::array<Line, 11> lines = {{
        {6, "Rotor serial number", 110, 0},
        {7, "Range 1 sensitivity clockwise       [Hz/Nm]", 101, 4},
        {8, "Range 1 sensitivity anticlockwise   [Hz/Nm]", 102, 4},
        {9, "Range 2 sensitivity clockwise       [Hz/Nm]", 104, 4},
        {10, "Range 2 sensitivity anticlockwise   [Hz/Nm]", 105, 4},
        {11, "Range 1 rated torque                [Nm]", 103, 1},
        {12, "Range 2 rated torque                [Nm]", 106, 1},
        {14, "Hardware code", 99, 0},
        {15, "Stator serial number", 111, 0},
        {17, "Pulses per revolution, speed sensor B", 107, 0},
        {18, "Maximum speed                       [rpm]", 109, 0},
    }};
    const ParameterStore& params = stator_.parameters();
    std::string out = clearScreen() + at(1, 1, "Stator parameters");
    for (const Line& line : lines) {
        const std::string value =
            line.code == 99 ? params.profile().code
                            : platform::formatFixed(params.value(line.code), line.decimals, 12);
        out += at(line.row, kLabelColumn, line.label) + at(line.row, kStatorColumn, value);
    }
    send_(out + prompt("e: back"));
}

void TerminalScreens::measuringFrame() {
    const int range = stator_.state().activeRange;
    // An active range of 1 labels row 9 with the Md2 header; any other value gives Md1.
    send_(clearScreen() + at(1, 1, "Measuring values") +
          at(9, 1, range == 1 ? kMd2Header : kMd1Header) + at(10, 1, "Range 2     [Nm]") +
          at(11, 1, "Speed      [rpm]") + at(13, 1, "Maximum     [Nm]") +
          at(14, 1, "Minimum     [Nm]") + at(kCanRow, 1, "CAN state"));
}

void TerminalScreens::measuringValues() {
    const int64_t now = stator_.nowMs();
    const Measurements m = stator_.measurements();
    const double t1 = m.torque(0, now);
    // First sample after a reset: t1 = 3.2 sets max = min = 3.2. A later 4.0 raises max to 4.0,
    // and min stays 3.2.
    if (!extremesSet_) maxTorque_ = minTorque_ = t1;
    extremesSet_ = true;
    maxTorque_ = std::max(maxTorque_, t1);
    minTorque_ = std::min(minTorque_, t1);
    const auto torque = [](double v) { return platform::formatFixed(v, 2, 10); };
    send_(at(9, kValueColumn, torque(t1)) + at(10, kValueColumn, torque(m.torque(1, now))) +
          at(11, kValueColumn, platform::formatFixed(m.speedInUse(now), 0, 10)) +
          at(13, kValueColumn, torque(maxTorque_)) + at(14, kValueColumn, torque(minTorque_)) +
          at(kCanRow, kValueColumn, canStateText(canState)) + prompt("e: back  M: reset max/min"));
}

void TerminalScreens::scheduleRefresh() {
    // The generation and a weak reference to alive_ are captured. alive_ dies with this object, so
    // a callback that outlives it returns before touching this.
    const uint64_t generation = generation_;
    std::weak_ptr<bool> alive = alive_;
    stator_.runtime().callAfter(kRefreshMs, [this, alive, generation] {
        // The chain ends quietly once the screen changed, was redrawn, or was left.
        if (alive.expired() || generation != generation_ || screen_ != Screen::Measuring) return;
        measuringValues();
        scheduleRefresh();
    });
}

void TerminalScreens::rotor() {
    std::string out = clearScreen() + at(1, 1, "Rotor data");
    const auto row = [](int r, const char* label, const std::string& value) {
        return at(r, 1, padded(label, kLabelChars) + value);
    };
    const auto result = [](int flag) {
        return at(22, 1, padded("Transfer", kResultLabelChars) + std::to_string(flag));
    };
    // Without a rotor the flag is 0 and no question is set, so a following "y" starts a search
    // run.
    if (!stator_.state().rotorPresent) {
        send_(out + at(4, 1, "No rotor signal") + result(0) + prompt("e: back"));
        return;
    }
    // Temperatures are taken anew each time the screen is drawn.
    stator_.refreshRotorTemperatures();
    const RotorData& r = stator_.state().rotor;
    const auto fixed = [](double v, int decimals) {
        return platform::formatFixed(v, decimals, 10);
    };
    out += row(6, "Serial number", fixed(r.serialNo, 0)) +
           row(7, "Sens. 1 CCW [Hz/Nm]", fixed(r.sensitivity1N, 4)) +
           row(8, "Sens. 1 CW  [Hz/Nm]", fixed(r.sensitivity1P, 4)) +
           row(9, "Sens. 2 CCW [Hz/Nm]", fixed(r.sensitivity2N, 4)) +
           row(10, "Sens. 2 CW  [Hz/Nm]", fixed(r.sensitivity2P, 4)) +
           row(11, "Rated torque 1 [Nm]", fixed(r.ratedTorque1, 1)) +
           row(12, "Rated torque 2 [Nm]", fixed(r.ratedTorque2, 1)) +
           row(14, "Temperature [C]", fixed(r.tempElectronics, 1)) + result(1);
    // Set after the screen is built; key() consumes it on the next handled byte.
    rotorQuestion_ = true;
    send_(out + prompt("Take over the rotor data (y/n)? "));
}

void TerminalScreens::takeOverRotorData() {
    ParameterStore& params = stator_.parameters();
    const RotorData& r = stator_.state().rotor;
    // set bypasses the write rules. P values go to 101/104 and N values to 102/105, matching the
    // clockwise and anticlockwise labels of the parameters screen.
    params.set(101, r.sensitivity1P);
    params.set(102, r.sensitivity1N);
    params.set(103, r.ratedTorque1);
    params.set(104, r.sensitivity2P);
    params.set(105, r.sensitivity2N);
    params.set(106, r.ratedTorque2);
    params.set(110, r.serialNo);
}

void TerminalScreens::search() {
    // Counts every drawing of the search screen. The frequency reported is always kSupplyKhz.
    ++searchRuns_;
    send_(clearScreen() + at(1, 1, "Search run") + at(6, kLabelColumn, "Run") +
          at(6, 40, platform::formatInt(searchRuns_, 6)) +
          at(7, kLabelColumn, "Supply frequency found [kHz]") +
          at(7, 40, platform::formatFixed(kSupplyKhz, 1, 6)) + prompt("e: back"));
}

void TerminalScreens::supply() {
    const int64_t now = stator_.nowMs();
    const Measurements m = stator_.measurements();
    // Diagnosis values 311 and 312 are read once per drawing; this screen does not refresh.
    send_(clearScreen() + at(1, 1, "Special inductive power supply settings") +
          at(6, kLabelColumn, "Supply level") +
          at(6, 40, platform::formatFixed(m.diagnosis(311, now), 2, 8)) +
          at(7, kLabelColumn, "Signal level") +
          at(7, 40, platform::formatFixed(m.diagnosis(312, now), 2, 8)) + prompt("e: back"));
}

}  // namespace sim::stator
