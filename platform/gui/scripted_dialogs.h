#pragma once

#include "dialogs.h"

#include <deque>
#include <functional>
#include <map>

namespace platform {

// Answers dialogs from a script and records what was shown; never blocks.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string kind;  // "message", "messageBox", "input", "open", "save", "print",
                           // "printerSetup", "beep", "shell", "help", "modal"
        std::string caption;
        std::string text;
        bool masked = false;  // an input box that hides what is typed
    };

    void showMessage(const std::string& text) override;
    DialogButton messageBox(const std::string& caption, const std::string& text,
                            const std::vector<DialogButton>& buttons, MessageIcon icon) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initial, bool password) override;
    std::optional<std::string> openFileName(const std::string& caption, const std::string& filter,
                                            const std::string& directory) override;
    std::optional<std::string> saveFileName(const std::string& caption, const std::string& filter,
                                            const std::string& directory) override;
    bool printerSetup() override;
    bool printWidget(QWidget& widget) override;
    void beep() override;
    bool openWithShell(const std::string& target) override;
    void showHelp(const std::string& helpPath, const std::string& topic) override;
    // Shows the dialog, runs the script registered for its objectName (which
    // may click its buttons), then closes it as the title-bar button would if
    // the script left it open.
    int execModal(QDialog& dialog) override;

    // Answers, used in order; without one: the first button, cancel for
    // input and file dialogs, "no" for printing.
    std::deque<DialogButton> buttonAnswers;
    std::deque<std::optional<std::string>> textAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    bool confirmPrint = false;
    std::map<std::string, std::function<void(QDialog&)>> modalScripts;

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<Shown> shownOf(const std::string& kind) const;
    int count(const std::string& kind) const { return static_cast<int>(shownOf(kind).size()); }
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
};

}  // namespace platform
