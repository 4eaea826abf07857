/*
 * Sets the window up at creation and on first activation, and stores the settings on close.
 * FormCreate wires the controls and puts defaults into the link. FormActivate runs once: it sets
 * the directories, the caption and the start values, loads the settings file, and hands the
 * arguments to the sequencer. Through StartupHooks the sequencer calls back into ShowStartPages,
 * ApplyCommandLine, ApplyFileArgument and ConnectButtonClick. ApplySettings and CollectSettings
 * move the same fields between ChipwrightSettings and the window, so what FormClose writes is what
 * the next start reads.
 */
#include "chipwright/core/command_line.h"
#include "chipwright/core/device_table.h"
#include "chipwright/core/text_utils.h"
#include "main_window.h"
#include "platform/ini_file.h"
#include "widget_helpers.h"

#include <QComboBox>
#include <QTabWidget>

#include <iostream>

namespace chipwright {

namespace {
// Device list positions the start-up passes through (the design's order).
constexpr int kStartDevicePosition = 2;
constexpr int kDefaultDevicePosition = 4;
constexpr int kStartBaudrateIndex = 2;

void SetText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}
std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}
}  // namespace

void TForm1::FormCreate() {
    link_->signalConfig().lines = SignalLines{};  // ONLINE on DTR, RESET on RTS
    ConnectMirrors(ui_);
    ConnectProgramButtons();
    SetBaudrateList(true, 0);
    ShowSignalLines();
    // This runs after ShowSignalLines, so the link gets the levels and reset time as the page
    // shows them.
    SyncSignalsToLink();
    CB_ExtFlash_enableClick();
    SetBootRomButtons(false, false, false, false, false);
    engine_->StartKeepAlive();
}

void TForm1::FormActivate() {
    // Activation can happen many times; this flag limits the start-up to the first.
    if (activated_) return;
    activated_ = true;

    // 1. Directories and the caption with the program's version.
    program_.programDir = context_.programDir;
    setWindowTitle(QString::fromStdString(CaptionWithVersion(
        windowTitle().toStdString(), FileVersionText(ParseFileVersion(CHIPWRIGHT_VERSION)))));
    // Both directories start at the program directory, and the settings applied below replace
    // them.
    program_.workPath = program_.userPath = program_.programDir;

    // 2. Start values.
    ui_.Baudrate->setCurrentIndex(kStartBaudrateIndex);
    // The device list first takes position 2, and DeviceTypeSet runs on it, before position 4 is
    // selected.
    ui_.DeviceType->setCurrentIndex(kStartDevicePosition);
    DeviceTypeSet();
    ui_.Edit22->setText("50");
    ui_.Edit23->setText("60");
    for (QWidget* control : std::initializer_list<QWidget*>{ui_.Baudrate, ui_.DeviceType,
                                                            ui_.ComPortEdit, ui_.AttemptsEdit})
        control->setEnabled(true);
    ui_.DeviceType->setCurrentIndex(kDefaultDevicePosition);

    // 3, 4. The settings file.
    platform::IniFile ini(settingsPath());
    ApplySettings(ReadSettings(ini, program_.programDir, link_->signalConfig().lines));
    // The path fields show the values after the settings are applied, and the engine gets the same
    // working path.
    SetText(ui_.Edit20, program_.workPath);
    SetText(ui_.Edit21, program_.userPath);
    engine_->setWorkPath(program_.workPath);

    // 6..12. The command line, the start pages, the file argument and the
    // connection; the sequencer decides, the window shows.
    StartupHooks hooks;
    hooks.applyOptions = [this](const CommandLine& cl) { ApplyCommandLine(cl); };
    hooks.showStartPages = [this] { ShowStartPages(); };
    hooks.applyFileArgument = [this](const FileArgument& arg) { ApplyFileArgument(arg); };
    hooks.connect = [this] { ConnectButtonClick(); };
    // The sequencer decides which hooks run and in what order; the window only fills fields and
    // connects through them.
    sequencer_->Startup(context_.arguments, hooks);
}

// 7..10: only the pages that need no connection, the rate list, the port
// rate and the device row.
void TForm1::ShowStartPages() {
    pages_->setTabVisible(kPageBootRom, false);
    pages_->setTabVisible(kPageFlash, false);
    pages_->setCurrentIndex(kPageAutomatic);

    // The rate list is rebuilt for the chosen rate set, and the port rate derived from the
    // resulting index goes to the link at once.
    const int index = StartupBaudrateIndex(ui_.Baudrate->currentIndex(), program_.usbRates);
    SetBaudrateList(program_.usbRates, index);
    program_.portRate = PortRateForBaudrateIndex(index);
    link_->SetRate(program_.portRate);
    DeviceTypeSet();
}

void TForm1::ApplySettings(const ChipwrightSettings& s) {
    SetText(ui_.Edit16, s.progFile);
    program_.workPath = s.workPath;
    program_.userPath = s.userPath;
    SetText(ui_.ResetTimeEdit, s.resetTime);
    link_->signalConfig().lines = s.lines;
    ShowSignalLines();
    SetText(ui_.AttemptsEdit, s.attempts);
    SetText(ui_.ComPortEdit, s.comPort);
    program_.usbRates = s.usbBaudrates;
    ui_.BlockTransferCheckBox->setChecked(s.blockTransfer);
    ui_.Baudrate->setCurrentIndex(s.baudrateIndex);
    SelectDeviceCode(s.deviceCode);
    ExtFlashToWidgets(s.extFlash);
}

ChipwrightSettings TForm1::CollectSettings() const {
    ChipwrightSettings s;
    s.progFile = Text(ui_.Edit16);
    // Paths are read from the fields rather than from program_, so a path that was typed but never
    // applied with Change is still saved.
    s.workPath = Text(ui_.Edit20);
    s.userPath = Text(ui_.Edit21);
    s.resetTime = Text(ui_.ResetTimeEdit);
    s.lines = link_->signalConfig().lines;
    s.attempts = Text(ui_.AttemptsEdit);
    s.comPort = Text(ui_.ComPortEdit);
    s.usbBaudrates = program_.usbRates;
    s.blockTransfer = ui_.BlockTransferCheckBox->isChecked();
    s.baudrateIndex = ui_.Baudrate->currentIndex();
    // When no device is selected, kNoDeviceCode is stored.
    s.deviceCode = selectedDeviceCode().value_or(kNoDeviceCode);
    s.extFlash = ExtFlashFromWidgets();
    return s;
}

// The fields and values of the window that the options set.
void TForm1::ApplyCommandLine(const CommandLine& cl) {
    if (cl.comPort) SetText(ui_.ComPortEdit, *cl.comPort);
    program_.showTimings = cl.showTimings;
    program_.speedUp = cl.speed;
    program_.psvOption = cl.psv;
    if (cl.attempts) SetText(ui_.AttemptsEdit, *cl.attempts);
    program_.ignoreBlankResult = cl.ignoreBlankResult;
    program_.s5CheckOff = cl.s5CheckOff;
    // This option only switches the box on; without it the box keeps the value from the settings.
    // The block transfer option below works the same way.
    if (cl.verify) findChild<QCheckBox*>("VerifyCheckBox")->setChecked(true);
    if (cl.callAddress) {
        program_.commandLineCallAddress = cl.callAddress;
        RestoreCallAddress();
    }
    program_.noHandshake = cl.noHandshake;
    if (cl.resetTime) SetText(ui_.ResetTimeEdit, *cl.resetTime);
    // This is ORed, so the command line can switch USB rates on but cannot switch off what the
    // settings gave.
    program_.usbRates = program_.usbRates || cl.usbRates;
    if (cl.autoSectorList) program_.autoSectorList = *cl.autoSectorList;
    if (cl.blockTransfer) ui_.BlockTransferCheckBox->setChecked(true);
    program_.writeBlockedFile = cl.writeBlockedFile;
    if (cl.blockTransferOffset) SetText(ui_.BlockTransferOffsetEdit, *cl.blockTransferOffset);
    if (cl.uclk) program_.uclk = *cl.uclk;
    ApplySignalRequests(link_->signalConfig().lines, cl.signalRequests);
    ShowSignalLines();
    if (cl.portRate) program_.portRate = *cl.portRate;
    if (cl.baudrateIndex) ui_.Baudrate->setCurrentIndex(*cl.baudrateIndex);
    // The current widget state is read, the options are applied to it, and the result is written
    // back.
    ExtFlashSettings ext = ExtFlashFromWidgets();
    ApplyExtFlashOps(ext, cl.extFlashOps);
    ExtFlashToWidgets(ext);
    if (cl.deviceCode) SelectDeviceCode(*cl.deviceCode);
    // This runs after the device and baud rate index are set, so it sees their final values.
    BaudrateChange();
    if (cl.trace) {
        // setChecked does not emit clicked, so the trace is started explicitly.
        ui_.CreateTrace->setChecked(true);
        CreateTraceClick();
    }
}

// The fields the file argument fills; the sequencer logs it and decides.
void TForm1::ApplyFileArgument(const FileArgument& arg) {
    if (arg.kind == FileArgument::Kind::HexFile)
        SetText(ui_.Edit16, arg.text);  // mirrored to FFProgFile_FileEdit
    // Other argument kinds change no field here.
    if (arg.kind == FileArgument::Kind::UserPath) {
        program_.userPath = arg.text;
        SetText(ui_.Edit21, arg.text);
    }
}

void TForm1::FormClose() {
    // Settings are written only once, even if FormClose runs again.
    if (settingsWritten_) return;
    settingsWritten_ = true;
    link_->setTraceSink({});
    trace_.stop();
    platform::IniFile ini(settingsPath());
    // The trace sink is cleared and the trace stopped before writing. A failed write goes only to
    // stderr, and closing continues.
    if (const platform::Status written = WriteSettings(ini, CollectSettings()); !written)
        std::cerr << written.reason() << std::endl;
}

}  // namespace chipwright
