#pragma once

#include "screen_scanner.h"
#include "terminal_picture.h"

#include "platform/runtime.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace torvex {

class StatorConnection;
struct ParameterForm;
class TextControl;

// The fields of the rotor window the rotor screen fills.
enum class RotorField {
    SerialNo,
    Sensitivity1N,
    Sensitivity1P,
    Sensitivity2N,
    Sensitivity2P,
    RatedTorque1,
    RatedTorque2,
};

// The rotor screen as it was last read: the texts for the rotor window and
// the transfer's result flag the service terminal tests.
struct RotorScreenValues {
    static constexpr int kFields = 7;
    std::array<std::string, kFields> texts;  // by RotorField
    int result = 0;

    const std::string& text(RotorField field) const { return texts[static_cast<size_t>(field)]; }
    void set(RotorField field, const std::string& text) {
        texts[static_cast<size_t>(field)] = text;
    }
};

// Where the fields that do not belong to the parameter form go; the main
// window implements it.
class ScreenSink {
public:
    static constexpr int kTorqueChannel = 1;  // "Torque 1" of the "Serial Graph"
    static constexpr int kSpeedChannel = 2;   // "Speed"

    virtual ~ScreenSink() = default;
    virtual void graphPoint(int channel, platform::Runtime::WallClock at, double value) = 0;
    // The main window's CAN state field `status`.
    virtual void canState(const std::string& text) = 0;
    virtual void rotorField(RotorField field, const std::string& text) = 0;
    // The rotor screen's result flag; a text that is no integer leaves it.
    virtual void rotorResult(int flag) = 0;
};

// What a field of a known position does.
enum class FieldAction {
    PlotTorque1,     // when Md1Plot: torque channel
    PlotTorque2,     // when Md2Plot: torque channel
    PlotSpeed,       // speed channel
    CanState,        // first 5 characters as the CAN state number
    StatorText,      // trimmed, into a control of the parameter form
    StatorTorque,    // the same with every ".0" removed
    RotorText,       // from character 21 on, trimmed, into the rotor window
    RotorTorque,     // the same with every ".0" removed
    RotorResult,     // from character 11 on, as an integer
    MeasuringHeader  // the torque line the graph follows
};

// When a row of the field table applies.
enum class RotorModeCondition { Any, On, Off };

struct FieldRow {
    int column;
    int row;
    RotorModeCondition when;
    FieldAction action;
    TextControl ParameterForm::*statorControl = nullptr;
    RotorField rotorField = RotorField::SerialNo;
};

// Column and row of every field the program takes a value from.
const std::vector<FieldRow>& fieldTable();

// The reader of the stator's terminal output: on each tick of Timer1 it takes
// what has arrived, draws the fields on the terminal picture and takes values
// out of known screen positions.
class ScreenReader {
public:
    // One read per tick, one byte short of the receive queue.
    static constexpr int kMaxReadBytes = 2047;
    static constexpr const char* kMd1Header = "Torque Md1  [Nm]";
    static constexpr const char* kMd2Header = "Torque Md2  [Nm]";

    ScreenReader(StatorConnection& connection, ParameterForm& form, TerminalPicture& picture,
                 ScreenSink& sink);
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The debug mirror MemoRxD: the raw bytes of every read.
    std::function<void(const std::string& raw)> onRawText;

    // The 50 ms tick; nothing happens unless the port is open and bytes wait.
    void Timer1Timer();
    // Bytes as one read brings them.
    void feed(const std::string& bytes);
    // The field table, once per finished field.
    void Mainfenster(const ScreenField& field);

    bool Md1Plot = false;
    bool Md2Plot = false;
    const ScreenScanState& scanState() const { return scanner_.state(); }

private:
    void apply(const FieldRow& row, const std::string& text);
    void plot(int channel, const std::string& text);

    StatorConnection& connection_;
    ParameterForm& form_;
    TerminalPicture& picture_;
    ScreenSink& sink_;
    ScreenScanner scanner_;
};

// The CAN state text a state number stands for; empty for unknown numbers.
std::string canStateText(long long n);

}  // namespace torvex
