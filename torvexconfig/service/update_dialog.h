#pragma once

#include "firmware_update.h"
#include "torvexconfig/link/com_ports.h"
#include "torvexconfig/link/named_controls.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

namespace torvex {

// "Stator update": the user picks a load module and starts the flash
// programmer on the stator's port (the port of comSetup), which the main
// window has closed while this dialog is shown.
class TFormUpdate : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Stator update";
    static const std::vector<const char*>& instructionLines();

    TFormUpdate(platform::Dialogs& dialogs, FirmwareUpdate& update, const PortSetup& comSetup,
                QWidget* parent = nullptr);

    // Before showing: centred on owner.
    void centreOn(const QWidget& owner);

    void Button1Click();  // "Select update file"
    void Button2Click();  // "Start"
    void QuitClick();

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Quit = nullptr;

    std::vector<NamedControl> namedControls() const;

private:
    platform::Dialogs& dialogs_;
    FirmwareUpdate& update_;
    const PortSetup& comSetup_;
};

}  // namespace torvex
