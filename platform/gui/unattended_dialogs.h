#pragma once

#include "dialogs.h"

#include <functional>

namespace platform {

// An unattended run has nobody to answer a box: while unattended, every box
// gets its failure or default answer at once and its text goes to the log
// sink (or standard output without one). Otherwise everything passes through.
class UnattendedDialogs : public Dialogs {
public:
    using LogSink = std::function<void(const std::string&)>;

    explicit UnattendedDialogs(Dialogs& inner, LogSink log = {});

    void setUnattended(bool on) { unattended_ = on; }
    bool unattended() const { return unattended_; }
    void setLogSink(LogSink log) { log_ = std::move(log); }

    // The answer a box gets when nobody is there: Cancel, No or Abort when
    // the box offers one, else its first button.
    static DialogButton defaultAnswer(const std::vector<DialogButton>& buttons);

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
    int execModal(QDialog& dialog) override;

private:
    void report(const std::string& caption, const std::string& text) const;

    Dialogs& inner_;
    LogSink log_;
    bool unattended_ = false;
};

}  // namespace platform
