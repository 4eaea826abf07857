// The programming handlers of the pages "Flash_Functions" and "Automatic":
// Prog File, Prog Word and the program file choosers. The loader work is
// ProgramEngine's, on the loader's framing; here are the fields, the buttons
// and the automatic run.

#include "chipwright/core/device_table.h"
#include "chipwright/loader/loader_program.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace chipwright {

namespace {

constexpr const char* kLoadModuleFilter = "Load Module Files (.mhx) (*.mhx);;All files (*)";
// The device whose loader only erases the whole chip and programs: no blank check.
constexpr int kReducedLoaderDevice = 18;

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
    // The Flash page's buttons come with their handlers; the Automatic page's
    // Browse is enabled here.
    QPushButton* automaticBrowse = Child<QPushButton>(*this, "Button19");
    automaticBrowse->setEnabled(true);
    connect(automaticBrowse, &QPushButton::clicked, this, [this] { Button19Click(); });
    // A new file makes "Prog File" the button Return presses.
    connect(ui_.FFProgFile_FileEdit, &QLineEdit::textChanged, this,
            [this] { Child<QPushButton>(*this, "FFProgFileButton")->setDefault(true); });
}

void TForm1::FFProgFileButtonClick() {
    LoaderOperation(true);
    if (sequencer_->autoMode()) {
        SetLabelRed(ui_.stepLabels[static_cast<size_t>(AutoStep::BlankCheck)], false);
        SetLabelRed(ui_.stepLabels[static_cast<size_t>(AutoStep::FlashErase)], false);
        SetLabelRed(ui_.stepLabels[static_cast<size_t>(AutoStep::ProgramFlash)], true);
    }
    ProgramEngine engine(loader_->framing());
    engine.setShowTimings(program_.showTimings);
    engine.setDisconnectRequested([this] { return program_.disconnectRequested; });

    ProgFileRequest request;
    request.fileList = ui_.FFProgFile_FileEdit->text().toStdString();
    request.oldLoader = loader_->loaderVersion() == loader_text::kOldVersion;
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
    if (r.outcome == ProgFileOutcome::Aborted) {
        if (program_.disconnectRequested) pages_->setCurrentIndex(kPageAutomatic);
        program_.disconnectRequested = false;
    }
    if (const auto code = ProgFileCode(r.outcome)) {
        sequencer_->setAutoMode(false);
        sequencer_->RecordResult(code->code, code->form);
    }
    LoaderOperation(false);

    if (automatic && r.outcome == ProgFileOutcome::Completed) {
        const auto step = static_cast<size_t>(AutoStep::ProgramFlash);
        ui_.stepImages[step]->setVisible(true);
        SetLabelRed(ui_.stepLabels[step], false);
        if (!Trimmed(ui_.Edit17).empty()) {
            Log("Launching application");
            FFCallButtonClick();  // the call ends the run
            return;
        }
        Log("Automode finished.");
        sequencer_->setAutoMode(false);
        program_.disconnectRequested = false;
        if (Child<QCheckBox>(*this, "AutoDisconnect")->isChecked()) DisconnectButtonClick();
        sequencer_->RecordResult(kResultSuccess, ResultForm::AndQuit);
        return;
    }
    // An interactive run ends with a fresh look at the flash.
    if (!sequencer_->autoMode() && port_->isOpen() && selectedDeviceCode() != kReducedLoaderDevice)
        FFBlankCheckButtonClick();
}

void TForm1::FFProgWordButtonClick() {
    LoaderOperation(true);
    const DeviceRow* row = FindDevice(selectedDeviceCode().value_or(kNoDeviceCode));
    ProgramEngine engine(loader_->framing());
    ProgramEngine::WordRequest request;
    request.address = Trimmed(ui_.FFProgWord_AddrEdit);
    request.data = Trimmed(ui_.FFProgWord_PatternEdit);
    if (row) {
        request.addressDigits = row->loader.addressDigits;
        if (row->loader.wordDigits > 0) request.wordDigits = row->loader.wordDigits;
    }
    const auto outcome = engine.ProgWord(request);
    sequencer_->setAutoMode(false);
    LoaderOperation(false);
    if (outcome == ProgramEngine::WordOutcome::Programmed) FFBlankCheckButtonClick();
}

// The program file chooser: the file goes into both file fields, its folder
// becomes the user directory.
void TForm1::Button17Click() {
    const auto chosen = dialogs().openFileName("Open", kLoadModuleFilter, program_.userPath);
    if (!chosen) return;
    ui_.FFProgFile_FileEdit->setText(QString::fromStdString(*chosen));
    const QString folder = QFileInfo(QString::fromStdString(*chosen)).absolutePath();
    program_.userPath = folder.toStdString();
    ui_.Edit21->setText(folder);
}

void TForm1::Button19Click() {
    Button17Click();
}

}  // namespace chipwright
