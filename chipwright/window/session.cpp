/*
 * Drives connecting, disconnecting and quitting from the window, and shows what the sequencer
 * reports. Before Connect runs, PrepareEngine copies the signal fields, the selected device, the
 * work path and the timing option into the link and the engine. The sequencer does the connection
 * itself, while the window only enables, disables and hides controls around that call. Disconnect
 * closes the link and hides the pages that need a connection. Show maps each SequencerEvent
 * alternative onto step images, labels, the log, the status bar, dialogs or closing the window.
 */
#include "chipwright/core/device_table.h"
#include "field_input.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QComboBox>
#include <QTabWidget>

namespace chipwright {

namespace {
int DecimalField(const QLineEdit* edit) {
    return DecimalOrZero(edit->text().toStdString());
}
}  // namespace

// Everything the engine reads from the window, handed over before it runs.
void TForm1::PrepareEngine() {
    SyncSignalsToLink();
    engine_->SelectDevice(selectedDeviceCode());
    engine_->setWorkPath(program_.workPath);
    engine_->setShowTimings(program_.showTimings);
}

void TForm1::ConnectButtonClick() {
    // This stays false on every early return below; only a completed connect sets it, at the end.
    bootStepOk_ = false;
    SetStatus(0, "Connect");
    SetBootRomButtons(false, false, false, false, false);
    ui_.ConnectButton->setEnabled(false);
    SetLoaderButtons(LoaderButtonState::Off);
    // Every sector shape is reset to white so no colour from an earlier connection remains.
    for (QFrame* shape : ui_.sectors) SetShapeColour(shape, Qt::white);
    PrepareEngine();
    const auto resetTime = ResetTimeField(ui_.ResetTimeEdit->text().toStdString());
    // An invalid reset time is refused before Connect is attempted, and the sequencer reports the
    // reason.
    if (!resetTime) {
        sequencer_->RefuseConnect(resetTime.reason());
        ui_.ConnectButton->setEnabled(true);
        return;
    }

    ConnectRequest request;
    request.comNumber = DecimalField(ui_.ComPortEdit);
    request.attempts = DecimalField(ui_.AttemptsEdit);
    request.uclk = program_.uclk;
    request.skipHandshake = program_.noHandshake;
    request.speedUp = program_.speedUp;
    SetStatus(1, "");
    ui_.AbortBtn->setEnabled(true);
    ui_.QuitButton->setEnabled(false);
    // This is a blocking call: Abort is enabled and Quit disabled only while it runs.
    const ConnectResult r = sequencer_->Connect(request);
    ui_.AbortBtn->setEnabled(false);
    ui_.QuitButton->setEnabled(true);
    // A result that reports ok while the link is not connected still counts as a failure.
    if (!link_->state().connected || !r.ok()) {
        ui_.ConnectButton->setEnabled(true);
        return;
    }

    ui_.DisconnectButton->setEnabled(true);
    ui_.ConnectButton->setEnabled(true);
    for (int page = 0; page < pages_->count(); ++page) pages_->setTabVisible(page, true);
    pages_->setCurrentIndex(kPageAutomatic);
    SetBootRomButtons(true, true, false, true, false);
    BaudrateChange();
    DeviceTypeSet();  // decides about the page "External Flash"
    ChangeToWorkPath();
    bootStepOk_ = true;
}

void TForm1::DisconnectButtonClick() {
    if (!port_->isOpen()) return;
    // This runs before the automode check, so it takes effect even when the disconnect is refused.
    link_->setBootRomActivity(255);
    if (sequencer_->autoMode()) {
        dialogs().messageBox("Disconnect", "Can not disconnect - automode in progress !",
                             {platform::DialogButton::Ok}, platform::MessageIcon::Warning);
        return;
    }
    // The abort and the disconnect request are set before the reset time is checked, and they stay
    // set if that check fails.
    link_->requestAbort();
    program_.disconnectRequested = true;
    SyncSignalsToLink();
    // The reset pulse needs a valid reset time; without one the port stays open.
    const auto resetTime = ResetTimeField(ui_.ResetTimeEdit->text().toStdString());
    if (!resetTime) {
        dialogs().messageBox("Disconnect", resetTime.reason(), {platform::DialogButton::Ok},
                             platform::MessageIcon::Error);
        return;
    }
    link_->CloseLink();
    SetStatus(0, "Disconnected");
    Log("COM port closed");
    SetBootRomButtons(false, false, false, false, false);
    // Matches every button whose object name starts with "FF", which covers the loader operations
    // built on the Flash page.
    for (const auto& b : findChildren<QPushButton*>())
        if (b->objectName().startsWith("FF")) b->setEnabled(false);
    ui_.AbortBtn->setEnabled(false);
    pages_->setTabVisible(kPageBootRom, false);
    pages_->setTabVisible(kPageFlash, false);
    ui_.ConnectButton->setEnabled(true);
    ui_.DisconnectButton->setEnabled(false);
}

void TForm1::QuitButtonClick() {
    sequencer_->Quit();
}

void TForm1::RecordResult(int code, ResultForm form) {
    sequencer_->RecordResult(code, form);
}

// What the sequencer reports, shown.
void TForm1::Show(const SequencerEvent& e) {
    if (const auto* image = std::get_if<event::StepImage>(&e)) {
        ui_.stepImages[static_cast<size_t>(image->step)]->setVisible(image->visible);
    } else if (const auto* label = std::get_if<event::StepLabel>(&e)) {
        SetLabelRed(ui_.stepLabels[static_cast<size_t>(label->step)],
                    label->colour == event::StepColour::Red);
    } else if (const auto* log = std::get_if<event::Log>(&e)) {
        Log(log->line);
    } else if (const auto* status = std::get_if<event::Status>(&e)) {
        SetStatus(status->panel, status->text);
    } else if (std::holds_alternative<event::Beep>(e)) {
        dialogs().beep();
    } else if (const auto* box = std::get_if<event::Message>(&e)) {
        dialogs().messageBox(box->caption, box->text, {platform::DialogButton::Ok},
                             platform::MessageIcon::Error);
    } else if (std::holds_alternative<event::Quit>(e)) {
        // Pending events are processed once before closing, so queued updates are handled first.
        context_.runtime.processMessages();
        close();
    }
}

}  // namespace chipwright
