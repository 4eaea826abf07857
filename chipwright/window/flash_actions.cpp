// The "Flash_Functions" page's handlers: the loader engine's operations with
// their buttons, boxes, sector shapes and result codes.

#include "chipwright/core/device_table.h"
#include "field_input.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>

namespace chipwright {

namespace {

// Which loader button each run state enables. The reduced set of device 18
// (chip erase and programming only) is its own column.
struct LoaderButtonRow {
    // Object name of the button, looked up with findChild on each change of state.
    const char* name;
    bool initOnly;
    bool flashMode;
    bool flashModeReduced;
    bool appCalled;
};
// With device 18 in flash mode only FFChipEraseButton, FFProgFileButton and Button17 are on; after
// the application is called only FFReadFileButton stays on.
constexpr LoaderButtonRow kLoaderButtonRows[] = {
    {"FFInitButton", true, false, false, false},
    {"FFBlankCheckButton", false, true, false, false},
    {"FFReadButton", false, true, false, false},
    {"FFReadFileButton", false, true, false, true},
    {"FFAutodetectButton", false, true, false, false},
    {"FFProgWordButton", false, true, false, false},
    {"FFChipEraseButton", false, true, true, false},
    {"FFSectorEraseButton", false, true, false, false},
    {"FFProgFileButton", false, true, true, false},
    {"Button17", false, true, true, false},
    {"FFCallButton", false, true, false, false},
};
// The device whose loader only erases the whole chip and programs.
constexpr int kChipEraseOnlyDevice = 18;

QColor ColourOf(SectorColour c) {
    switch (c) {
        case SectorColour::Green:
            return Qt::green;
        case SectorColour::Red:
            return Qt::red;
        case SectorColour::White:
            break;
    }
    // White, and any value the switch does not name, paints white.
    return Qt::white;
}

std::string Text(const QWidget* parent, const char* name) {
    // The named line edit must exist under the window; the text is read fresh on each call.
    return parent->findChild<QLineEdit*>(name)->text().toStdString();
}

}  // namespace

void TForm1::CreateLoader() {
    LoaderDisplay d;
    d.status = [this](int panel, const std::string& text) { SetStatus(panel, text); };
    d.progress = [this](int percent) { SetProgress(percent); };
    d.beep = [this] { dialogs().beep(); };
    // Abort and Quit are switched oppositely, so Quit cannot be pressed while an abortable step
    // runs.
    d.abortable = [this](bool on) {
        ui_.AbortBtn->setEnabled(on);
        ui_.QuitButton->setEnabled(!on);
    };
    // The engine keeps working through the link, so link_ must be made first.
    loader_ = std::make_unique<LoaderEngine>(*link_, d);
}

void TForm1::SetLoaderButtons(LoaderButtonState state) {
    // With no device selected the optional compares unequal to 18, so the full set applies.
    const bool reduced = selectedDeviceCode() == kChipEraseOnlyDevice;
    for (const LoaderButtonRow& row : kLoaderButtonRows) {
        bool on = false;
        switch (state) {
            case LoaderButtonState::Off:
                break;
            case LoaderButtonState::InitOnly:
                on = row.initOnly;
                break;
            case LoaderButtonState::FlashMode:
                on = reduced ? row.flashModeReduced : row.flashMode;
                break;
            case LoaderButtonState::AppCalled:
                on = row.appCalled;
                break;
        }
        // Every row's button is set on each call, so a new state replaces the previous one
        // completely.
        findChild<QPushButton*>(row.name)->setEnabled(on);
    }
}

// Everything the loader reads from the window, handed over before it runs.
void TForm1::PrepareLoader() {
    // Settings are copied at each operation, so edits in the window take effect at the next one.
    LoaderSettings& s = loader_->settings();
    // No selection reaches the loader as kNoDeviceCode.
    loader_->SelectDevice(selectedDeviceCode().value_or(kNoDeviceCode));
    s.autoMode = sequencer_->autoMode();
    s.showTimings = program_.showTimings;
    s.psv = program_.psvOption;
    s.chipEraseTimeoutS = program_.chipEraseTimeout;
    s.sectorEraseTimeoutS = program_.sectorEraseTimeout;
    s.autoSectorList = program_.autoSectorList;
    s.ignoreBlankResult = program_.ignoreBlankResult;
    s.externalFlashShown = pages_->isTabVisible(kPageExternalFlash);
    s.externalFlashEnabled = ui_.CB_ExtFlash_enable->isChecked();
    s.csErase = Text(this, "CSErase");
}

void TForm1::PaintSectors() {
    const SectorPanel& p = loader_->panel();
    for (size_t i = 0; i < ui_.sectors.size(); ++i) {
        SetShapeColour(ui_.sectors[i], ColourOf(p.colour[i]));
        // An empty hint keeps the tooltip DeviceTypeSet gave the shape.
        if (!p.hint[i].empty()) ui_.sectors[i]->setToolTip(QString::fromStdString(p.hint[i]));
    }
    findChild<QLabel*>("Label17")->setText(QString::fromStdString(p.summary));
}

// Connect and the loader buttons off while an operation runs, back on after.
void TForm1::LoaderOperation(bool running) {
    // Runs before and after an operation, so the loader and the sector view see current settings
    // both times.
    PrepareLoader();
    ui_.ConnectButton->setEnabled(!running);
    // A Disconnect during the operation closed the port: nothing to offer then.
    const bool loaderThere = !running && port_->isOpen();
    // After the operation flash-mode buttons return only while the port is open.
    SetLoaderButtons(loaderThere ? LoaderButtonState::FlashMode : LoaderButtonState::Off);
    if (!running) {
        ui_.AbortBtn->setEnabled(false);
        ui_.QuitButton->setEnabled(true);
        SetProgress(0);
    }
    PaintSectors();
}

void TForm1::ApplyLoaderResult(const LoaderResult& r) {
    if (r.endsAutoMode) sequencer_->setAutoMode(false);
    if (r.code) RecordResult(r.code->code, r.code->form);
}

InitializeRequest TForm1::InitRequest() {
    InitializeRequest request;
    // With no handshake the link counts as connected.
    request.connected = link_->state().connected || program_.noHandshake;
    request.portRate = PortRateForBaudrateIndex(ui_.Baudrate->currentIndex());
    const int attempts = DecimalOrZero(ui_.AttemptsEdit->text().toStdString());
    // Zero, a negative value or a non-number in Attempts uses InitializeRequest's default count.
    request.attempts = attempts > 0 ? attempts : InitializeRequest{}.attempts;
    return request;
}

void TForm1::FFInitButtonClick() {
    PrepareLoader();
    // Boot-ROM buttons go off for good once the loader starts; only the loader buttons come back.
    SetBootRomButtons(false, false, false, false, false);
    ui_.AbortBtn->setEnabled(false);
    SetLoaderButtons(LoaderButtonState::Off);
    const InitializeResult r = loader_->Initialize(InitRequest());
    PaintSectors();
    if (!r.ok()) {
        // Only some failures show a box; ApplyLoaderResult still records the code and may end
        // automatic mode.
        if (r.failureBox)
            dialogs().messageBox(loader_text::kInitFailedCaption, loader_text::kInitFailedBox,
                                 {platform::DialogButton::Ok}, platform::MessageIcon::Error);
        ApplyLoaderResult(r);
        return;
    }
    ui_.BlockTransferCheckBox->setEnabled(r.blockTransfer);
    ui_.BlockTransferOffsetEdit->setEnabled(r.blockTransfer);
    // A follow-up step chosen by Initialize runs inside this click, before the flash-mode buttons
    // are set below.
    if (r.next == LoaderNext::BlankCheck) FFBlankCheckButtonClick();
    if (r.next == LoaderNext::ChipErase) FFChipEraseButtonClick();
    SetLoaderButtons(LoaderButtonState::FlashMode);
}

void TForm1::FFBlankCheckButtonClick() {
    LoaderOperation(true);
    const BlankCheckResult r = loader_->BlankCheck();
    LoaderOperation(false);
    auto* field = findChild<QLineEdit*>("FFSectorErase_NoEdit");
    if (r.ok() && !loader_->settings().autoMode)
        field->setText(QString::fromStdString(r.sectorEraseText));
    // When a sector erase follows, its sector list replaces the text set just above.
    if (r.ok() && r.next == LoaderNext::SectorErase)
        field->setText(QString::fromStdString(r.decision.sectorList));
    ApplyLoaderResult(r);
}

void TForm1::FFChipEraseButtonClick() {
    // Disconnect is blocked during a chip erase only; other operations leave it enabled.
    ui_.DisconnectButton->setEnabled(false);
    LoaderOperation(true);
    const bool ask = !sequencer_->autoMode();
    // In automatic mode the question is skipped by short-circuit and the erase runs at once.
    if (!ask ||
        dialogs().messageBox("Chip Erase", loader_text::kChipEraseQuestion,
                             {platform::DialogButton::Ok, platform::DialogButton::Cancel},
                             platform::MessageIcon::Warning) == platform::DialogButton::Ok) {
        const EraseResult r = loader_->ChipErase();
        ApplyLoaderResult(r);
    }
    LoaderOperation(false);
    ui_.DisconnectButton->setEnabled(true);
}

void TForm1::FFSectorEraseButtonClick() {
    LoaderOperation(true);
    const bool ask = !sequencer_->autoMode();
    // A cancelled question leaves a default result, which ApplyLoaderResult and the check below
    // still receive.
    SectorEraseResult r;
    if (!ask || dialogs().messageBox("Sector Erase", loader_text::kSectorEraseQuestion,
                                     {platform::DialogButton::Ok, platform::DialogButton::Cancel},
                                     platform::MessageIcon::Warning) == platform::DialogButton::Ok)
        r = loader_->SectorErase(Text(this, "FFSectorErase_NoEdit"));
    LoaderOperation(false);
    ApplyLoaderResult(r);
    // A sector erase can lead straight into a new blank check.
    if (r.next == LoaderNext::BlankCheck) FFBlankCheckButtonClick();
}

namespace {
// A relative file name lies in the work path.
std::string InWorkPath(const std::string& workPath, const std::string& name) {
    // The name stays as given when empty, absolute or without a work path; "out.hex" with work
    // path "/w" becomes "/w/out.hex".
    if (name.empty() || std::filesystem::path(name).is_absolute() || workPath.empty()) return name;
    return (std::filesystem::path(workPath) / name).string();
}
}  // namespace

void TForm1::FFReadButtonClick() {
    const bool toFile = findChild<QCheckBox*>("CB_readhex")->isChecked();
    // An empty name asks Read for no file, used when CB_readhex is unchecked.
    const std::string file = toFile ? InWorkPath(program_.workPath, Text(this, "E_readhex")) : "";
    LoaderOperation(true);
    const ReadResult r =
        loader_->Read(Text(this, "FFRead_AddrEdit"), Text(this, "FFRead_CountEdit"), file);
    LoaderOperation(false);
    // Only file errors are shown here; other outcomes reach the window through the loader's status
    // callbacks.
    if (r.status == LoaderStatus::FileError)
        dialogs().messageBox("Error", r.detail, {platform::DialogButton::Ok},
                             platform::MessageIcon::Error);
}

void TForm1::FFReadFileButtonClick() {
    LoaderOperation(true);
    const ReadToFileResult r =
        loader_->ReadToFile(InWorkPath(program_.workPath, Text(this, "RFile")));
    LoaderOperation(false);
    if (r.status == LoaderStatus::FileError)
        dialogs().messageBox("Error", r.detail, {platform::DialogButton::Ok},
                             platform::MessageIcon::Error);
}

void TForm1::FFAutodetectButtonClick() {
    LoaderOperation(true);
    loader_->Autodetect();
    LoaderOperation(false);
}

void TForm1::FFCallButtonClick() {
    LoaderOperation(true);
    const CallResult r = loader_->Call(ui_.FFCall_AddrEdit->text().toStdString());
    LoaderOperation(false);
    // The loader has handed over and no longer answers.
    if (r.called) SetLoaderButtons(LoaderButtonState::AppCalled);
    // The result code is recorded whether or not the call succeeded.
    ApplyLoaderResult(r);
}

}  // namespace chipwright
