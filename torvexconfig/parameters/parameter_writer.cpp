#include "parameter_writer.h"

namespace torvex {

namespace {
constexpr int kCurrentCode = 203;
constexpr int kOn = 0;  // entry indexes of the current output group
constexpr int kOff = 1;
}  // namespace

ParameterWriter::ParameterWriter(StatorConnection& connection, ParameterForm& form,
                                 ParameterHost& host)
    : connection_(connection), form_(form), host_(host), link_(connection) {}

void ParameterWriter::CurrentClick() {
    ParameterLink::TimerPause pause(connection_);
    std::string valueText;
    if (form_.Current.index() == kOn) {
        valueText = "1";
        SavedOut1RangeIndex = form_.ComboBox12.index();
        form_.ComboBox12.select(kNotAvailableIndex);
    } else if (form_.Current.index() == kOff) {
        valueText = "0";
        if (SavedOut1RangeIndex != ChoiceControl::kNone)
            form_.ComboBox12.select(SavedOut1RangeIndex);
    }
    if (SkipNextCurrentWrite) {
        SkipNextCurrentWrite = false;
    } else {
        const auto reply = link_.write(kCurrentCode, valueText);
        // Only this code's echo tells the output's state.
        const std::string state =
            reply && reply->code == kCurrentCode ? numberText(reply->value, 0) : std::string();
        const bool dualRange = hardwarePosition(connection_.HardwareCode, 6) == '1';
        if (state == "1" || state == "0") {
            const bool on = state == "1";
            form_.Current.select(on ? kOn : kOff);
            form_.ComboBox11.setEnabled(!dualRange);
            form_.ComboBox12.setEnabled(!on);
            if (on) form_.ComboBox12.select(kNotAvailableIndex);
        }
    }
    if (form_.lbl_analogOutTitle.text() == kSpecialTitle) form_.ComboBox13.setEnabled(false);
}

}  // namespace torvex
