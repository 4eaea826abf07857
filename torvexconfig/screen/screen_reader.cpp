/*
 * Turns the stator's terminal output into values. On each timer tick it reads what the serial port
 * has queued and passes it to onRawText and the scanner. Each finished field the scanner reports
 * is drawn on the terminal picture and looked up by column, row and rotor mode in the field table.
 * The action of the first matching row sends the text to a parameter form control, to the rotor
 * window through the sink, to the graph or to the CAN state. The measuring-screen header sets
 * Md1Plot and Md2Plot, which decide whether the values in rows 9 and 10 are plotted.
 */
#include "screen_reader.h"

#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/parameters/parameter_table.h"

#include "platform/text_format.h"

#include <algorithm>
#include <array>
#include <limits>

namespace torvex {

namespace {

// The stator screen: its values in column 66.
constexpr int kStatorColumn = 66;
// The measuring screen: values in column 20, the torque line's name in column 1.
constexpr int kValueColumn = 20;
// The header text in column 1 of the measuring screen shares row 9 with the torque 1 value in
// column 20.
constexpr int kMeasuringRow = 9;
constexpr int kCanStateRow = 20;
// The rotor screen: whole lines from column 1, a label before each value.
constexpr size_t kRotorLabelChars = 20;
// The result line of the rotor screen has a 10-character label before its number.
constexpr size_t kResultLabelChars = 10;
constexpr size_t kCanStateChars = 5;

using A = FieldAction;
using C = RotorModeCondition;
using F = ParameterForm;
using R = RotorField;

// Returns the text from character chars on, or an empty string when the text is no longer than
// that: after(s, 20) gives the last 5 characters of a 25-character line and nothing of a
// 20-character line.
std::string after(const std::string& text, size_t chars) {
    return text.size() <= chars ? std::string() : text.substr(chars);
}

}  // namespace

// The table is built once, on the first call. Only column 1, row 9 appears twice, and its two rows
// exclude each other by rotor mode.
const std::vector<FieldRow>& fieldTable() {
    static const std::vector<FieldRow> table = {
        {kValueColumn, 9, C::Any, A::PlotTorque1},
        {kValueColumn, 10, C::Any, A::PlotTorque2},
        {kValueColumn, 11, C::Any, A::PlotSpeed},
        {kValueColumn, kCanStateRow, C::Any, A::CanState},
        {kStatorColumn, 6, C::Any, A::StatorText, &F::SerialNo},
        {kStatorColumn, 7, C::Any, A::StatorText, &F::Sensitivity1P},
        {kStatorColumn, 8, C::Any, A::StatorText, &F::Sensitivity1N},
        {kStatorColumn, 9, C::Any, A::StatorText, &F::Sensitivity2P},
        {kStatorColumn, 10, C::Any, A::StatorText, &F::Sensitivity2N},
        {kStatorColumn, 11, C::Any, A::StatorTorque, &F::RatedTorque1},
        {kStatorColumn, 12, C::Any, A::StatorTorque, &F::RatedTorque2},
        {kStatorColumn, 17, C::Any, A::StatorText, &F::ImpRev},
        {kStatorColumn, 18, C::Any, A::StatorText, &F::MaxSpeed},
        // The rotor screen lists anticlockwise before clockwise, the other
        // way round from the stator screen.
        {1, 6, C::On, A::RotorText, nullptr, R::SerialNo},
        {1, 7, C::On, A::RotorText, nullptr, R::Sensitivity1N},
        {1, 8, C::On, A::RotorText, nullptr, R::Sensitivity1P},
        {1, 9, C::On, A::RotorText, nullptr, R::Sensitivity2N},
        {1, 10, C::On, A::RotorText, nullptr, R::Sensitivity2P},
        {1, 11, C::On, A::RotorTorque, nullptr, R::RatedTorque1},
        {1, 12, C::On, A::RotorTorque, nullptr, R::RatedTorque2},
        {1, 22, C::On, A::RotorResult},
        {1, kMeasuringRow, C::Off, A::MeasuringHeader},
    };
    return table;
}

// Numbers 0 to 3 map to the four names, so 2 gives "Not connected"; 4 or -1 give an empty string,
// which apply treats as nothing to report.
std::string canStateText(long long n) {
    static const std::array<const char*, 4> names = {"No Error", "Error", "Not connected",
                                                     "BUS OFF"};
    if (n < 0 || n >= static_cast<long long>(names.size())) return {};
    return names[static_cast<size_t>(n)];
}

ScreenReader::ScreenReader(StatorConnection& connection, ParameterForm& form,
                           TerminalPicture& picture, ScreenSink& sink)
    : connection_(connection), form_(form), picture_(picture), sink_(sink) {
    // Every field is placed on the picture, whether or not it has a table row, before Mainfenster
    // acts on it.
    scanner_.onField = [this](const ScreenField& field) {
        picture_.place(field.row, field.column, field.text);
        Mainfenster(field);
    };
    scanner_.onClear = [this] { picture_.clear(); };
}

void ScreenReader::Timer1Timer() {
    if (!connection_.ComOpen || !connection_.ComHandle) return;
    int waiting = 0;
    int toSend = 0;
    ComPorts::GetComQueues(connection_.ComHandle.get(), waiting, toSend);
    if (waiting <= 0) return;
    // At most kMaxReadBytes are read per tick: with 3000 bytes waiting, 2047 are read now and the
    // rest on the next tick.
    std::string bytes(static_cast<size_t>(std::min(waiting, kMaxReadBytes)), '\0');
    const int got = connection_.ComHandle->read(reinterpret_cast<uint8_t*>(bytes.data()),
                                                static_cast<int>(bytes.size()));
    if (got <= 0) return;
    // The port may return fewer bytes than asked for; only those are fed on.
    bytes.resize(static_cast<size_t>(got));
    feed(bytes);
}

void ScreenReader::feed(const std::string& bytes) {
    if (onRawText) onRawText(bytes);
    scanner_.feed(bytes);
}

void ScreenReader::Mainfenster(const ScreenField& field) {
    const bool rotorMode = connection_.ReadRotorMode;
    for (const FieldRow& row : fieldTable()) {
        if (row.column != field.column || row.row != field.row) continue;
        if (row.when == C::On && !rotorMode) continue;
        if (row.when == C::Off && rotorMode) continue;
        apply(row, field.text);
        // The loop stops at the first match, so a position acts at most once per field.
        return;
    }
}

void ScreenReader::apply(const FieldRow& row, const std::string& text) {
    switch (row.action) {
        case A::PlotTorque1:
            if (Md1Plot) plot(ScreenSink::kTorqueChannel, text);
            return;
        case A::PlotTorque2:
            if (Md2Plot) plot(ScreenSink::kTorqueChannel, text);
            return;
        case A::PlotSpeed:
            plot(ScreenSink::kSpeedChannel, text);
            return;
        case A::CanState: {
            // substr with 5 also works on shorter text. "2" followed by spaces trims to 2 and
            // reports "Not connected"; a text that is not a number sends nothing.
            const auto n = platform::parseInt(platform::trim(text.substr(0, kCanStateChars)));
            const std::string state = n ? canStateText(*n) : std::string();
            if (!state.empty()) sink_.canState(state);
            return;
        }
        case A::StatorText:
            (form_.*row.statorControl).setText(platform::trim(text));
            return;
        case A::StatorTorque:
            (form_.*row.statorControl).setText(withoutPointZeros(platform::trim(text)));
            return;
        case A::RotorText:
            sink_.rotorField(row.rotorField, platform::trim(after(text, kRotorLabelChars)));
            return;
        case A::RotorTorque:
            sink_.rotorField(row.rotorField,
                             withoutPointZeros(platform::trim(after(text, kRotorLabelChars))));
            return;
        case A::RotorResult: {
            const auto flag = platform::parseInt(platform::trim(after(text, kResultLabelChars)));
            const long long limit = std::numeric_limits<int>::max();
            // The parsed value is a long long; clamping keeps it within int, so 5000000000 becomes
            // 2147483647.
            if (flag) sink_.rotorResult(static_cast<int>(std::clamp(*flag, -limit, limit)));
            return;
        }
        case A::MeasuringHeader: {
            const std::string header = platform::trim(text);
            // Any other header leaves both flags as they are. Both start false, so no torque is
            // plotted until a header has been seen.
            if (header == kMd1Header) {
                Md1Plot = true;
                Md2Plot = false;
            } else if (header == kMd2Header) {
                Md1Plot = false;
                Md2Plot = true;
            }
            return;
        }
    }
}

void ScreenReader::plot(int channel, const std::string& text) {
    // A text that is no number gives no point rather than a made-up one.
    const auto value = platform::parseDouble(text);
    // Each point is stamped with the wall clock time at which its field is processed.
    if (value) sink_.graphPoint(channel, connection_.runtime().wallClock(), *value);
}

}  // namespace torvex
