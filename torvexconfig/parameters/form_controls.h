#pragma once

#include <functional>
#include <string>
#include <vector>

namespace torvex {

// What the parameter engines change of a control, without the widget: its
// enabled and visible state and, below, its text or selection. The window
// binds a widget to each and redraws it on every change; a change the
// program makes never runs a handler, a change the user makes runs the
// handler the window connects.
class FormControl {
public:
    explicit FormControl(bool visible = true) : visible_(visible) {}
    FormControl(const FormControl&) = delete;
    FormControl& operator=(const FormControl&) = delete;
    virtual ~FormControl() = default;

    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    void setEnabled(bool on);
    void setVisible(bool on);

    // Set by the binding window: told after every change made here.
    std::function<void()> onChanged;

protected:
    void changed() const {
        if (onChanged) onChanged();
    }

private:
    bool enabled_ = true;
    bool visible_ = true;
};

// An edit, a label or a caption.
class TextControl : public FormControl {
public:
    using FormControl::FormControl;
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // What the user typed: stored without telling the window back.
    void takeUserText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

// A title whose colour carries meaning as well as its text.
class TitleControl : public TextControl {
public:
    static constexpr unsigned kDefaultColour = 0x5D656C;  // RGB(93, 101, 108)
    static constexpr unsigned kAlertColour = 0xE74011;    // RGB(231, 64, 17)
    unsigned colour() const { return colour_; }
    void setTitle(std::string text, unsigned rgb);

private:
    unsigned colour_ = kDefaultColour;
};

// A combo box or a radio group: entries and the selected index.
class ChoiceControl : public FormControl {
public:
    static constexpr int kNone = -1;

    explicit ChoiceControl(std::vector<std::string> entries = {}, int index = kNone);

    const std::vector<std::string>& entries() const { return entries_; }
    int index() const { return index_; }
    bool hasSelection() const { return index_ != kNone; }
    // Empty when nothing is selected.
    std::string selectedText() const;

    // Replaces every entry; nothing is selected afterwards.
    void setEntries(std::vector<std::string> entries);
    // An index the control does not have leaves it without a selection.
    void select(int index);
    // Selects the first entry with this text; false (selection unchanged)
    // when no entry has it.
    bool selectText(const std::string& text);
    // What the user chose: stored without telling the window back.
    void takeUserIndex(int index);

private:
    std::vector<std::string> entries_;
    int index_ = kNone;
};

// A live-value display the parameters decide the layout of.
class DisplayControl : public FormControl {
public:
    using FormControl::FormControl;
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

private:
    int decimals_ = 1;
};

}  // namespace torvex
