#pragma once

#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace platform {

enum class DialogButton { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class MessageIcon { None, Information, Warning, Error, Question };

// Everything modal, and everything that leaves the program (beep, shell, help),
// goes through here: Qt in the programs, a scripted answerer in tests.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain message with an OK button.
    virtual void showMessage(const std::string& text) = 0;
    virtual DialogButton messageBox(const std::string& caption, const std::string& text,
                                    const std::vector<DialogButton>& buttons, MessageIcon icon) = 0;
    // nullopt when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& initial, bool password) = 0;
    // filter in Qt form, e.g. "Parameter files (*.Q7x)".
    virtual std::optional<std::string> openFileName(const std::string& caption,
                                                    const std::string& filter,
                                                    const std::string& directory) = 0;
    virtual std::optional<std::string> saveFileName(const std::string& caption,
                                                    const std::string& filter,
                                                    const std::string& directory) = 0;
    virtual bool printerSetup() = 0;
    // Print dialog; when confirmed, prints the widget scaled to the page.
    virtual bool printWidget(QWidget& widget) = 0;
    virtual void beep() = 0;
    // Opens a file or address with the desktop's default handler.
    virtual bool openWithShell(const std::string& target) = 0;
    // Shows a help topic of a help collection (a directory of HTML pages).
    virtual void showHelp(const std::string& helpPath, const std::string& topic) = 0;
    // Runs one of the program's own windows modally; returns QDialog's result.
    virtual int execModal(QDialog& dialog) = 0;
};

}  // namespace platform
