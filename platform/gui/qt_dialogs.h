/*
 * Declares the Qt implementation of the Dialogs interface, which answers each dialog request with
 * real windows. It keeps a QPointer to the parent widget, which turns null when that widget is
 * destroyed, and owns a printer and a help viewer through unique_ptr.
 */
#pragma once

#include "dialogs.h"

#include <QPointer>

class QPrinter;

namespace platform {

class HelpViewer;

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr);
    // Declared here and defined in the source file, so that unique_ptr can destroy QPrinter and
    // HelpViewer, which are only forward-declared in this header.
    ~QtDialogs() override;

    // Can be called at any time; QPointer lets a dialog opened after the parent is gone see null
    // rather than a dangling pointer.
    void setParent(QWidget* parent) { parent_ = parent; }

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
    // Hands out the QPrinter held in printer_, so printerSetup and printWidget work on one shared
    // printer object.
    QPrinter& printer();

    QPointer<QWidget> parent_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<HelpViewer> help_;
};

}  // namespace platform
