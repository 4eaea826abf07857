#pragma once

#include "parameter_form.h"
#include "parameter_host.h"
#include "parameter_link.h"
#include "parameter_table.h"

#include <optional>
#include <string>
#include <vector>

namespace torvex {

// An edit Send All did not send because its text is no decimal number.
struct SkippedField {
    const ParameterRow* row;
    std::string text;
};

// The key filter of the parameter edits (RatedTorque1KeyPress): a comma
// becomes the decimal point, Enter becomes Tab so the focus moves on.
// Every other character passes as typed.
char filterParameterKey(char typed);

// Writes parameters: the selection handlers that write as soon as the user
// changes a choice, SchreibeNeu for edits, CurrentClick and Send All.
class ParameterWriter {
public:
    static constexpr const char* kSpecialTitle = "Analog output special RZ";
    static constexpr int kResetStatusCode = 53;

    ParameterWriter(StatorConnection& connection, ParameterForm& form, ParameterHost& host);

    // The first CurrentClick after start only brings the controls in line.
    bool SkipNextCurrentWrite = true;
    // Output 1's range while the current output is on; -1: none saved.
    int SavedOut1RangeIndex = 0;

    // Writes the edit of this row (its code substituted) and shows the reply.
    // False: the text is no decimal number and nothing was sent.
    bool SchreibeNeu(const ParameterRow& row);
    // The write handler of a choice, by its row's writer: what runs when the
    // user changes the choice, and what Send All runs for it. Rows written
    // elsewhere (speed sensor, special function) send nothing here.
    void choiceChanged(const ParameterRow& row);
    // The current output's group; also run by read-all and the field filling.
    void CurrentClick();
    // Every writable setting in the fixed order: 48 requests, then Reset
    // Status. Returns the edits it skipped, and tells the user about them.
    std::vector<SkippedField> SendAll1Click();
    // " Reset Status": the stator clears its latched status (code 053).
    void ResetStatus();

    // The message Send All shows for the edits it skipped.
    static std::string skippedMessage(const std::vector<SkippedField>& skipped);
    // What the user calls a row's field, e.g. "Maximum speed",
    // "CAN transmit identifier 3".
    static std::string fieldName(const ParameterRow& row);

private:
    // The value text a choice's writer sends for its selection; empty for
    // an entry its table does not list, or no selection.
    static std::string choiceValueText(const ParameterRow& row, const ChoiceControl& box);
    void showChoiceReply(const ParameterRow& row, int code, ChoiceControl& box,
                         const std::optional<EchoedReply>& reply);

    StatorConnection& connection_;
    ParameterForm& form_;
    ParameterHost& host_;
    ParameterLink link_;
};

}  // namespace torvex
