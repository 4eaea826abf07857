/*
 * Holds the state the parameter engines set on a control: enabled, visible, text, title colour,
 * choice entries and selection, and display decimals. Each program-side setter stores the new
 * value and calls changed(), so the bound window hears of every change through onChanged. The
 * take* methods store what the user entered without calling changed(). Most setters return early
 * when the value is unchanged.
 */
#include "form_controls.h"

namespace torvex {

void FormControl::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void FormControl::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    changed();
}

void TextControl::setText(std::string text) {
    if (text_ == text) return;
    text_ = std::move(text);
    changed();
}

// This always notifies, even when text and colour are unchanged. takeUserText stores the text
// silently, so the window gets one changed() call instead of two.
void TitleControl::setTitle(std::string text, unsigned rgb) {
    colour_ = rgb;
    takeUserText(std::move(text));
    changed();
}

ChoiceControl::ChoiceControl(std::vector<std::string> entries, int index)
    : entries_(std::move(entries)) {
    // The index goes through takeUserIndex, so an index outside the entries leaves the control
    // with no selection.
    takeUserIndex(index);
}

std::string ChoiceControl::selectedText() const {
    return hasSelection() ? entries_[static_cast<size_t>(index_)] : std::string();
}

void ChoiceControl::setEntries(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    // The old index may not exist in the new list, so the selection is always cleared and the
    // window told.
    index_ = kNone;
    changed();
}

void ChoiceControl::select(int index) {
    const int before = index_;
    takeUserIndex(index);
    // takeUserIndex may turn the index into kNone. For example, select(5) on three entries with
    // nothing selected leaves kNone, so no notification is sent.
    if (index_ != before) changed();
}

bool ChoiceControl::selectText(const std::string& text) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i] == text) {
            // With duplicate entries the first match wins.
            select(static_cast<int>(i));
            return true;
        }
    return false;
}

void ChoiceControl::takeUserIndex(int index) {
    // With 3 entries, 0..2 are kept; 3 or -2 become kNone.
    index_ = index >= 0 && static_cast<size_t>(index) < entries_.size() ? index : kNone;
}

void DisplayControl::setDecimals(int decimals) {
    if (decimals_ == decimals) return;
    decimals_ = decimals;
    changed();
}

}  // namespace torvex
