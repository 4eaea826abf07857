#pragma once

#include "parameter_form.h"
#include "parameter_host.h"
#include "parameter_link.h"
#include "parameter_table.h"

#include <string>
#include <vector>

namespace torvex {

// An edit Send All did not send because its text is no decimal number.
struct SkippedField {
    const ParameterRow* row;
    std::string text;
};

// Writes parameters: the selection handlers that write as soon as the user
// changes a choice, SchreibeNeu for edits, CurrentClick and Send All.
class ParameterWriter {
public:
    static constexpr const char* kSpecialTitle = "Analog output special RZ";

    ParameterWriter(StatorConnection& connection, ParameterForm& form, ParameterHost& host);

    // The first CurrentClick after start only brings the controls in line.
    bool SkipNextCurrentWrite = true;
    // Output 1's range while the current output is on; -1: none saved.
    int SavedOut1RangeIndex = 0;

    // Writes the edit of this row (its code substituted) and shows the reply.
    // False: the text is no decimal number and nothing was sent.
    bool SchreibeNeu(const ParameterRow& row);
    // The write handler of a choice, by its row's writer: what runs when the
    // user changes the choice, and what Send All runs for it.
    void choiceChanged(const ParameterRow& row);
    // The current output's group; also run by read-all and the field filling.
    void CurrentClick();
    // Every writable setting in the fixed order: 48 requests. Returns the
    // edits it skipped, and tells the user about them.
    std::vector<SkippedField> SendAll1Click();
    // " Reset Status": the stator clears its latched status (code 053).
    void ResetStatus();

private:
    StatorConnection& connection_;
    ParameterForm& form_;
    ParameterHost& host_;
    ParameterLink link_;
};

}  // namespace torvex
