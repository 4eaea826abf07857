// The programming handlers of the pages "Flash_Functions" and "Automatic":
// Prog File, Prog Word and the program file choosers. The loader work is
// ProgramEngine's; here are the fields, the buttons and the automatic run.

#include "chipwright/core/device_table.h"
#include "chipwright/loader/loader_program.h"
#include "main_window.h"
#include "platform/paths.h"
#include "widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <iterator>

namespace chipwright {

namespace {

constexpr const char* kLoadModuleFilter = "Load Module Files (.mhx) (*.mhx);;All files (*)";
// The device whose loader knows only chip erase and programming.
constexpr int kReducedLoaderDevice = 18;
// The loader buttons of the reduced set.
constexpr const char* kReducedButtons[] = {"FFChipEraseButton", "FFProgFileButton", "Button17"};

template <class T>
T* Child(QWidget& window, const char* name) {
    T* c = window.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("control %s missing", name);
    return c;
}

std::string Trimmed(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

}  // namespace

void TForm1::ConnectProgramButtons() {
    connect(Child<QPushButton>(*this, "FFProgFileButton"), &QPushButton::clicked, this,
            [this] { FFProgFileButtonClick(); });
    connect(ui_.FFProgWordButton, &QPushButton::clicked, this, [this] { FFProgWordButtonClick(); });
    connect(Child<QPushButton>(*this, "Button17"), &QPushButton::clicked, this,
            [this] { Button17Click(); });
    QPushButton* automaticBrowse = Child<QPushButton>(*this, "Button19");
    automaticBrowse->setEnabled(true);
    connect(automaticBrowse, &QPushButton::clicked, this, [this] { Button19Click(); });
    // A new file makes "Prog File" the button Return presses.
    connect(ui_.FFProgFile_FileEdit, &QLineEdit::textChanged, this,
            [this] { Child<QPushButton>(*this, "FFProgFileButton")->setDefault(true); });
}

LoaderDisplay TForm1::ProgramDisplay() {
    LoaderDisplay display;
    display.status = [this](int panel, const std::string& text) { SetStatus(panel, text); };
    display.progress = [this](int percent) { SetProgress(percent); };
    display.beep = [this] { dialogs().beep(); };
    display.abortable = [this](bool on) {
        ui_.AbortBtn->setEnabled(on);
        ui_.QuitButton->setEnabled(!on);
    };
    return display;
}

// Connect and the loader buttons of the device (a reduced set for device 18).
void TForm1::SetProgramButtons(bool enabled) {
    ui_.ConnectButton->setEnabled(enabled);
    const bool reduced = selectedDeviceCode() == kReducedLoaderDevice;
    for (QPushButton* b : findChildren<QPushButton*>()) {
        const QString name = b->objectName();
        if (!name.startsWith("FF") && name != "Button17") continue;
        if (name == "FFInitButton") continue;  // only a boot-ROM Call enables Initialize
        bool on = enabled;
        if (enabled && reduced)
            on = std::any_of(std::begin(kReducedButtons), std::end(kReducedButtons),
                             [&](const char* n) { return name == n; });
        b->setEnabled(on);
    }
}

void TForm1::FFProgFileButtonClick() {
    SetProgramButtons(false);
    if (sequencer_->autoMode()) {
        SetLabelRed(ui_.stepLabels[static_cast<size_t>(AutoStep::BlankCheck)], false);
        SetLabelRed(ui_.stepLabels[static_cast<size_t>(AutoStep::FlashErase)], false);
        SetLabelRed(ui_.stepLabels[static_cast<size_t>(AutoStep::ProgramFlash)], true);
    }
    LoaderFraming framing(*link_, ProgramDisplay());
    ProgramEngine engine(framing);
    engine.setShowTimings(program_.showTimings);
    engine.setDisconnectRequested([this] { return program_.disconnectRequested; });

    ProgFileRequest request;
    request.fileList = ui_.FFProgFile_FileEdit->text().toStdString();
    // Initialize enables block transfer only for a loader that reported its
    // version; an old one gets text records.
    request.oldLoader = !ui_.BlockTransferCheckBox->isEnabled();
    request.blockTransfer =
        ui_.BlockTransferCheckBox->isChecked() && ui_.BlockTransferCheckBox->isEnabled();
    request.offsetText = Trimmed(ui_.BlockTransferOffsetEdit);
    request.writeBlockedFile = program_.writeBlockedFile;
    request.s5CheckOff = program_.s5CheckOff;
    request.verify = Child<QCheckBox>(*this, "VerifyCheckBox")->isChecked();
    FinishProgFile(engine.ProgFile(request));
}

void TForm1::FinishProgFile(const ProgFileResult& r) {
    const bool automatic = sequencer_->autoMode();
    if (r.outcome == ProgFileOutcome::Aborted && program_.disconnectRequested)
        pages_->setCurrentIndex(kPageAutomatic);
    if (r.outcome == ProgFileOutcome::Aborted) program_.disconnectRequested = false;
    if (const auto code = ProgFileCode(r.outcome)) {
        sequencer_->setAutoMode(false);
        sequencer_->RecordResult(code->code, code->form);
    }
    SetProgramButtons(true);
    ui_.AbortBtn->setEnabled(false);
    ui_.QuitButton->setEnabled(true);

    if (automatic && r.outcome == ProgFileOutcome::Completed) {
        const auto step = static_cast<size_t>(AutoStep::ProgramFlash);
        ui_.stepImages[step]->setVisible(true);
        SetLabelRed(ui_.stepLabels[step], false);
        sequencer_->setAutoMode(false);
        if (!Trimmed(ui_.Edit17).empty()) {
            Log("Launching application");
            sequencer_->setAutoMode(true);  // the call ends the run
            Child<QPushButton>(*this, "FFCallButton")->click();
            return;
        }
        Log("Automode finished.");
        program_.disconnectRequested = false;
        if (Child<QCheckBox>(*this, "AutoDisconnect")->isChecked()) DisconnectButtonClick();
        sequencer_->RecordResult(kResultSuccess, ResultForm::AndQuit);
        return;
    }
    // An interactive download ends with a fresh look at the flash.
    if (!sequencer_->autoMode() && port_->isOpen() &&
        selectedDeviceCode() != kReducedLoaderDevice &&
        r.outcome != ProgFileOutcome::NoFileSpecified)
        Child<QPushButton>(*this, "FFBlankCheckButton")->click();
}

void TForm1::FFProgWordButtonClick() {
    SetProgramButtons(false);
    const DeviceRow* row = FindDevice(selectedDeviceCode().value_or(kNoDeviceCode));
    LoaderFraming framing(*link_, ProgramDisplay());
    ProgramEngine engine(framing);
    ProgramEngine::WordRequest request;
    request.address = Trimmed(ui_.FFProgWord_AddrEdit);
    request.data = Trimmed(ui_.FFProgWord_PatternEdit);
    request.addressDigits = row ? row->loader.addressDigits : request.addressDigits;
    request.wordDigits = row && row->loader.wordDigits > 0 ? row->loader.wordDigits : 8;
    const auto outcome = engine.ProgWord(request);
    sequencer_->setAutoMode(false);
    SetProgramButtons(true);
    if (outcome == ProgramEngine::WordOutcome::Programmed)
        Child<QPushButton>(*this, "FFBlankCheckButton")->click();
}

// The program file chooser: the file goes into both file fields, its folder
// becomes the user directory.
void TForm1::Button17Click() {
    const auto chosen = dialogs().openFileName("Open", kLoadModuleFilter, program_.userPath);
    if (!chosen) return;
    ui_.FFProgFile_FileEdit->setText(QString::fromStdString(*chosen));
    const std::string folder =
        QFileInfo(QString::fromStdString(*chosen)).absolutePath().toStdString();
    program_.userPath = folder;
    ui_.Edit21->setText(QString::fromStdString(folder));
}

void TForm1::Button19Click() {
    Button17Click();
}

}  // namespace chipwright
