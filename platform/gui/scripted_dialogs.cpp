#include "scripted_dialogs.h"

#include <QDialog>

namespace platform {

void ScriptedDialogs::showMessage(const std::string& text) {
    shown_.push_back({"message", "", text});
}

DialogButton ScriptedDialogs::messageBox(const std::string& caption, const std::string& text,
                                         const std::vector<DialogButton>& buttons, MessageIcon) {
    shown_.push_back({"messageBox", caption, text});
    // Scripted answers are used even if they are not among the offered buttons; with none left,
    // the first offered button is used, so {Yes, No} gives Yes and an empty list gives Ok.
    if (!buttonAnswers.empty()) {
        const DialogButton b = buttonAnswers.front();
        buttonAnswers.pop_front();
        return b;
    }
    return buttons.empty() ? DialogButton::Ok : buttons.front();
}

std::optional<std::string> ScriptedDialogs::inputBox(const std::string& caption,
                                                     const std::string& prompt, const std::string&,
                                                     bool password) {
    // The password flag is kept as masked, so tests can check that a secret was asked for with a
    // hidden field.
    shown_.push_back({"input", caption, prompt, password});
    if (textAnswers.empty()) return std::nullopt;
    auto answer = textAnswers.front();
    textAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::openFileName(const std::string& caption,
                                                         const std::string& filter,
                                                         const std::string&) {
    shown_.push_back({"open", caption, filter});
    // Open and save dialogs share fileAnswers, so the queue must list their answers in the order
    // the two kinds of dialog are called.
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::saveFileName(const std::string& caption,
                                                         const std::string& filter,
                                                         const std::string&) {
    shown_.push_back({"save", caption, filter});
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::printerSetup() {
    shown_.push_back({"printerSetup", "", ""});
    // printerSetup and printWidget both answer with the same confirmPrint flag.
    return confirmPrint;
}

bool ScriptedDialogs::printWidget(QWidget& widget) {
    // Records the widget's objectName as the text, so the printed widget can be identified.
    shown_.push_back({"print", "", widget.objectName().toStdString()});
    return confirmPrint;
}

void ScriptedDialogs::beep() {
    shown_.push_back({"beep", "", ""});
}

bool ScriptedDialogs::openWithShell(const std::string& target) {
    shown_.push_back({"shell", "", target});
    // Opening with the shell always reports success.
    return true;
}

void ScriptedDialogs::showHelp(const std::string& helpPath, const std::string& topic) {
    shown_.push_back({"help", helpPath, topic});
}

int ScriptedDialogs::execModal(QDialog& dialog) {
    const std::string name = dialog.objectName().toStdString();
    shown_.push_back({"modal", name, dialog.windowTitle().toStdString()});
    // The result is preset to Rejected, so a script that does nothing, or only closes the dialog,
    // yields Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    // Scripts are looked up by exact objectName; a dialog with no matching script is simply shown
    // and then closed.
    if (auto it = modalScripts.find(name); it != modalScripts.end()) it->second(dialog);
    if (dialog.isVisible()) dialog.close();
    // Returns whatever result the script left, for example Accepted after the script calls
    // accept().
    return dialog.result();
}

// Returns copies of the matching records in the order they were shown.
std::vector<ScriptedDialogs::Shown> ScriptedDialogs::shownOf(const std::string& kind) const {
    std::vector<Shown> out;
    for (const auto& s : shown_)
        if (s.kind == kind) out.push_back(s);
    return out;
}

}  // namespace platform
