/*
 * Sends parameter values to the stator and shows what it echoes back. Edits go through
 * SchreibeNeu, which sends only decimal text, and choices go through choiceChanged, which turns
 * the selection into a value text by the row's writer and lets showChoiceReply update the box from
 * the echo. CurrentClick handles the current output group and ties output 1's range box to it,
 * keeping the range chosen before the output was switched on. SendAll1Click walks a fixed list of
 * codes through those same paths, collects the edits it could not send, then sends Reset Status,
 * and each write holds a TimerPause on the connection while it runs.
 */
#include "parameter_writer.h"

#include "platform/text_format.h"
#include "torvexconfig/link/parameter_protocol.h"

#include <cmath>

namespace torvex {

namespace {

// Written directly by CurrentClick, without passing through substitutedCode.
constexpr int kCurrentCode = 203;
// These are entry positions in the group, not map values: "On" is entry 0 yet is written as "1".
constexpr int kOn = 0;  // entry indexes of the current output group
constexpr int kOff = 1;

// Send All, in the order the stator takes them: the edits, the CAN radio
// groups, the transmit identifiers, the message periods, the outputs and
// the filters.
enum class SendStep { Edit, Choice };
struct SendAllItem {
    SendStep step;
    int code;
};

// Built anew on each call; CAN message k's transmit identifier is 126 + 4k and its period 129 +
// 4k, so message 1 uses 130 and 133. The period loop stops one message short, and code 173,
// message 11's period, follows it on its own.
std::vector<SendAllItem> sendAllOrder() {
    std::vector<SendAllItem> order;
    for (const int code : {103, 101, 102, 107, 109, 122, 191, 190, 193, 192, 195, 194})
        order.push_back({SendStep::Edit, code});
    for (const int code : {120, 121, 123, 124, 125}) order.push_back({SendStep::Choice, code});
    for (int k = 1; k <= ParameterForm::kCanMessages; ++k)
        order.push_back({SendStep::Edit, 126 + 4 * k});
    for (int k = 1; k < ParameterForm::kCanMessages; ++k)
        order.push_back({SendStep::Choice, 129 + 4 * k});
    order.push_back({SendStep::Choice, 173});  // message 11's period
    for (const int code : {196, 197, 198, 200, 201, 180, 181, 182, 183})
        order.push_back({SendStep::Choice, code});
    return order;
}

// The reply value as the entry index it names; beyond any list when it is
// no sensible index.
int truncatedIndex(double value) {
    // NaN, negatives and anything above a million give kNone instead of overflowing the int cast;
    // a reply of 3.9 selects index 3.
    constexpr double kBeyondAnyList = 1e6;
    if (!std::isfinite(value) || value < 0 || value > kBeyondAnyList) return ChoiceControl::kNone;
    return static_cast<int>(std::trunc(value));
}

// Tags whose replies are shown with four decimals: the sensitivities.
bool isSensitivity(int tag) {
    // SchreibeNeu shows these with four decimals and every other non-torque reply with none.
    return tag == 101 || tag == 102 || tag == 104 || tag == 105;
}

// Rated torque replies go through ratedTorqueText instead of a fixed decimal count.
bool isRatedTorque(int tag) {
    return tag == 103 || tag == 106;
}

}  // namespace

char filterParameterKey(char typed) {
    switch (typed) {
        case ',':
            return '.';
        case '\r':
        case '\n':
            return '\t';
        default:
            return typed;
    }
}

ParameterWriter::ParameterWriter(StatorConnection& connection, ParameterForm& form,
                                 ParameterHost& host)
    : connection_(connection), form_(form), host_(host), link_(connection) {}

// Returns false without sending when the row has no edit or its trimmed text fails
// isDecimalValueText, and true once a write was attempted, whether or not the stator answered.
bool ParameterWriter::SchreibeNeu(const ParameterRow& row) {
    TextControl* edit = editOf(form_, row);
    if (!edit) return false;
    const std::string valueText = platform::trim(edit->text());
    // Anything else could carry ESC, CR or "$" into the stator's framing.
    if (!isDecimalValueText(valueText)) return false;

    ParameterLink::TimerPause pause(connection_);
    // The code sent is the substituted one, so the echo is compared against that code rather than
    // the row's own.
    const int code = substitutedCode(row.code, connection_.HardwareCode);
    const auto reply = link_.write(code, valueText);
    // The edit is overwritten only by an echo of the same code; a missing or mismatched reply
    // leaves the text as the user typed it.
    if (reply && reply->code == code) {
        if (isRatedTorque(row.code)) {
            edit->setText(ratedTorqueText(reply->value));
        } else {
            edit->setText(paddedNumber(reply->value, isSensitivity(row.code) ? 4 : 0));
        }
    }
    return true;
}

// The filter box sends its entry index itself, so its third entry sends "2"; the other writers
// send the map value of the selected text rounded to zero decimals, and send an empty text when
// the row has no map or the text is not listed.
std::string ParameterWriter::choiceValueText(const ParameterRow& row, const ChoiceControl& box) {
    if (row.writer == Writer::FilterIndex)
        return box.hasSelection() ? std::to_string(box.index()) : std::string();
    if (!row.values) return {};
    const auto value = row.values->valueOf(box.selectedText());
    return value ? numberText(*value, 0) : std::string();
}

void ParameterWriter::showChoiceReply(const ParameterRow& row, int code, ChoiceControl& box,
                                      const std::optional<EchoedReply>& reply) {
    // Without any reply the user's choice stays.
    if (!reply) return;
    switch (row.writer) {
        case Writer::RadioGroup: {
            // A reply to another code says nothing about this group.
            if (reply->code != code) return;
            // Compared after rounding, so a reply of 0.999 still matches the row valued 1; the
            // first row with that value wins, and an unlisted value leaves the group as it was.
            const long long answered = std::llround(reply->value);
            for (const auto& [text, value] : row.values->rows)
                if (std::llround(value) == answered) {
                    box.selectText(text);
                    return;
                }
            return;
        }
        case Writer::RateBox:
            // No code check here, and the lookup uses the sample rate table rather than the row's
            // own map.
            if (const auto text = sampleRateTable().textOf(reply->value)) box.selectText(*text);
            return;
        case Writer::FilterIndex:
            // An unusable reply value gives kNone, which clears the selection.
            box.select(truncatedIndex(reply->value));
            return;
        case Writer::Assignment:
            if (reply->code != code) return;
            if (const auto text = row.values->textOf(reply->value)) box.selectText(*text);
            return;
        // Averaging, output 3 and voltage range writes keep the user's selection whatever the
        // stator answers.
        default:
            return;  // the stator's answer is not shown
    }
}

void ParameterWriter::choiceChanged(const ParameterRow& row) {
    switch (row.writer) {
        // The current group has its own write in CurrentClick; writers not listed below return
        // without sending anything.
        case Writer::Current:
            CurrentClick();
            return;
        case Writer::RadioGroup:
        case Writer::RateBox:
        case Writer::FilterIndex:
        case Writer::Averaging:
        case Writer::Assignment:
        case Writer::Output3:
        case Writer::VoltageRange:
            break;
        default:
            return;
    }
    ChoiceControl* box = choiceOf(form_, row);
    if (!box) return;
    ParameterLink::TimerPause pause(connection_);
    const int code = substitutedCode(row.code, connection_.HardwareCode);
    const auto reply = link_.write(code, choiceValueText(row, *box));
    showChoiceReply(row, code, *box, reply);
}

// Switching on saves output 1's range index and forces the " n/a" entry; switching off puts the
// saved index back unless it is kNone.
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
    // The flag is cleared on the first call, so that call only aligns the boxes and each later
    // call writes code 203.
    if (SkipNextCurrentWrite) {
        SkipNextCurrentWrite = false;
    } else {
        const auto reply = link_.write(kCurrentCode, valueText);
        // Only this code's echo tells the output's state.
        const std::string state =
            reply && reply->code == kCurrentCode ? numberText(reply->value, 0) : std::string();
        // A '1' at hardware position 6 keeps ComboBox11 disabled whatever the output's state.
        const bool dualRange = hardwarePosition(connection_.HardwareCode, 6) == '1';
        // The boxes follow only an echoed "1" or "0"; any other reply leaves them as the click
        // above set them.
        if (state == "1" || state == "0") {
            const bool on = state == "1";
            form_.Current.select(on ? kOn : kOff);
            form_.ComboBox11.setEnabled(!dualRange);
            form_.ComboBox12.setEnabled(!on);
            if (on) form_.ComboBox12.select(kNotAvailableIndex);
        }
    }
    // Once read-all has set the special title, ComboBox13 is disabled again after every call.
    if (form_.lbl_analogOutTitle.text() == kSpecialTitle) form_.ComboBox13.setEnabled(false);
}

// Choices go through choiceChanged and are never reported; only edits that SchreibeNeu refused are
// collected, with their untrimmed text. Codes missing from the table are passed over silently.
std::vector<SkippedField> ParameterWriter::SendAll1Click() {
    host_.setBusy(true);
    std::vector<SkippedField> skipped;
    for (const SendAllItem& item : sendAllOrder()) {
        const ParameterRow* row = findParameterRow(item.code);
        if (!row) continue;
        if (item.step == SendStep::Choice) {
            choiceChanged(*row);
        } else if (!SchreibeNeu(*row)) {
            const TextControl* edit = editOf(form_, *row);
            skipped.push_back({row, edit ? edit->text() : std::string()});
        }
    }
    // The busy state ends before Reset Status is sent, and the message appears only after that
    // request.
    host_.setBusy(false);
    ResetStatus();
    if (!skipped.empty()) host_.showMessage(skippedMessage(skipped));
    return skipped;
}

void ParameterWriter::ResetStatus() {
    ParameterLink::TimerPause pause(connection_);
    link_.request(readRequest(kResetStatusCode));
}

std::string ParameterWriter::fieldName(const ParameterRow& row) {
    std::string name = row.meaning;
    // CAN rows add the message number counted from one: canMessage 2 gives "... 3".
    if (row.canMessage >= 0) name.append(" ").append(std::to_string(row.canMessage + 1));
    return name;
}

std::string ParameterWriter::skippedMessage(const std::vector<SkippedField>& skipped) {
    std::string message = "These values are no numbers and were not sent to the torquemeter:";
    for (const SkippedField& field : skipped) {
        message.append("\n").append(fieldName(*field.row));
        // An empty edit is listed as "(empty)" so the line does not end in a bare colon.
        if (field.text.empty()) {
            message.append(" (empty)");
        } else {
            message.append(": ").append(field.text);
        }
    }
    return message;
}

}  // namespace torvex
