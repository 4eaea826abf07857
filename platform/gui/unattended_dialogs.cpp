/*
 * Wraps another Dialogs implementation and forwards every call to it while the unattended flag is
 * off. While the flag is on, most requests are written as one line to the log sink, or to standard
 * output without one, and answered with a refusal: the cancelling button, no text or file, no
 * printing and a rejected modal dialog, so nothing waits for a user.
 */
#include "unattended_dialogs.h"

#include <QDialog>

#include <algorithm>
#include <iostream>

namespace platform {

UnattendedDialogs::UnattendedDialogs(Dialogs& inner, LogSink log)
    : inner_(inner), log_(std::move(log)) {}

// Prefers Cancel, then No, then Abort: {Yes, No, Cancel} gives Cancel, {Yes, No} gives No, {Retry,
// Ignore} gives Retry and an empty list gives Ok.
DialogButton UnattendedDialogs::defaultAnswer(const std::vector<DialogButton>& buttons) {
    for (DialogButton refusal : {DialogButton::Cancel, DialogButton::No, DialogButton::Abort})
        if (std::find(buttons.begin(), buttons.end(), refusal) != buttons.end()) return refusal;
    return buttons.empty() ? DialogButton::Ok : buttons.front();
}

void UnattendedDialogs::report(const std::string& caption, const std::string& text) const {
    // An empty caption logs just the text; otherwise the line reads "caption: text".
    const std::string line = caption.empty() ? text : caption + ": " + text;
    // An empty sink falls back to standard output; endl flushes each line so none is lost if the
    // process ends.
    if (log_)
        log_(line);
    else
        std::cout << line << std::endl;
}

void UnattendedDialogs::showMessage(const std::string& text) {
    if (!unattended_) return inner_.showMessage(text);
    report({}, text);
}

DialogButton UnattendedDialogs::messageBox(const std::string& caption, const std::string& text,
                                           const std::vector<DialogButton>& buttons,
                                           MessageIcon icon) {
    if (!unattended_) return inner_.messageBox(caption, text, buttons, icon);
    report(caption, text);
    return defaultAnswer(buttons);
}

std::optional<std::string> UnattendedDialogs::inputBox(const std::string& caption,
                                                       const std::string& prompt,
                                                       const std::string& initial, bool password) {
    if (!unattended_) return inner_.inputBox(caption, prompt, initial, password);
    // Neither the initial text nor the password flag is reported; only the prompt is, marked as
    // cancelled.
    report(caption, prompt + " (cancelled)");
    return std::nullopt;
}

std::optional<std::string> UnattendedDialogs::openFileName(const std::string& caption,
                                                           const std::string& filter,
                                                           const std::string& directory) {
    if (!unattended_) return inner_.openFileName(caption, filter, directory);
    report(caption, "no file chosen");
    return std::nullopt;
}

std::optional<std::string> UnattendedDialogs::saveFileName(const std::string& caption,
                                                           const std::string& filter,
                                                           const std::string& directory) {
    if (!unattended_) return inner_.saveFileName(caption, filter, directory);
    report(caption, "no file chosen");
    return std::nullopt;
}

bool UnattendedDialogs::printerSetup() {
    // Printing is refused quietly, without a report line.
    return unattended_ ? false : inner_.printerSetup();
}

bool UnattendedDialogs::printWidget(QWidget& widget) {
    return unattended_ ? false : inner_.printWidget(widget);
}

void UnattendedDialogs::beep() {
    // Beeps always reach the wrapped dialogs, even when unattended.
    inner_.beep();
}

bool UnattendedDialogs::openWithShell(const std::string& target) {
    if (!unattended_) return inner_.openWithShell(target);
    report({}, "not opened: " + target);
    return false;
}

void UnattendedDialogs::showHelp(const std::string& helpPath, const std::string& topic) {
    if (!unattended_) return inner_.showHelp(helpPath, topic);
    report({}, "no help shown: " + topic);
}

int UnattendedDialogs::execModal(QDialog& dialog) {
    if (!unattended_) return inner_.execModal(dialog);
    // The dialog is never shown; its window title serves as the caption of the report.
    report(dialog.windowTitle().toStdString(), "closed unanswered");
    return QDialog::Rejected;
}

}  // namespace platform
