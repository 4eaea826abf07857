#include "chipwright/core/device_table.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTabWidget>

namespace chipwright {

namespace {
// A decimal field; a text that is no number gives 0.
int DecimalField(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

void ConnectFailureBox(platform::Dialogs& dialogs, const std::string& text) {
    dialogs.beep();
    dialogs.messageBox("Connect", text, {platform::DialogButton::Ok}, platform::MessageIcon::Error);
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
    SetStatus(0, "Connect");
    SetBootRomButtons(false, false, false, false, false);
    control<QPushButton>("ConnectButton")->setEnabled(false);
    for (int n = 1; n <= kSectorShapeCount; ++n)
        SetShapeColour(control<QFrame>(QString("Sec%1").arg(n).toLatin1()), Qt::white);
    PrepareEngine();

    ConnectRequest request;
    request.comNumber = DecimalField(control<QLineEdit>("ComPortEdit"));
    request.attempts = DecimalField(control<QLineEdit>("AttemptsEdit"));
    request.uclk = program_.uclk;
    request.skipHandshake = program_.noHandshake;
    request.speedUp = program_.speedUp;
    SetStatus(1, "");
    control<QPushButton>("AbortBtn")->setEnabled(true);
    control<QPushButton>("QuitButton")->setEnabled(false);
    const ConnectResult r = engine_->Connect(request);
    control<QPushButton>("AbortBtn")->setEnabled(false);
    control<QPushButton>("QuitButton")->setEnabled(true);
    QLabel* stepLabel = control<QLabel>("StatusConnectLabel");

    switch (r.status) {
        case BootRomStatus::NoSuchPort:
            ConnectFailureBox(context_.dialogs, "COM-Port does not exist !");
            SetStatus(0, "COM-Port does not exist !");
            break;
        case BootRomStatus::PortOpenFailed:
            ConnectFailureBox(context_.dialogs, r.detail);
            SetStatus(0, "COM-Port already open !");
            break;
        case BootRomStatus::BadResetTime:
        case BootRomStatus::BadInput:
            ConnectFailureBox(context_.dialogs, r.detail);
            SetStatus(0, r.detail);
            break;
        default:
            break;
    }
    if (link_->state().echoMode) SetStatus(1, "K-line mode");
    if (!link_->state().connected || !r.ok()) {
        SetLabelRed(stepLabel, false);
        control<QPushButton>("ConnectButton")->setEnabled(true);
        if (r.status == BootRomStatus::NoReply) {
            context_.dialogs.beep();
            program_.autoMode = false;
            RecordResult(kResultNoReply);
        }
        return;
    }

    control<QPushButton>("DisconnectButton")->setEnabled(true);
    control<QPushButton>("ConnectButton")->setEnabled(true);
    for (int page = 0; page < pages_->count(); ++page) pages_->setTabVisible(page, true);
    pages_->setCurrentIndex(kPageAutomatic);
    SetBootRomButtons(true, true, false, true, false);
    BaudrateChange();
    DeviceTypeSet();  // decides about the page "External Flash"
    ChangeToWorkPath();
    if (program_.autoMode) control<QLabel>("StatusConnectImage")->setVisible(true);
}

void TForm1::DisconnectButtonClick() {
    if (!port_->isOpen()) return;
    link_->state().bootRomActivity = 255;
    if (program_.autoMode) {
        context_.dialogs.messageBox("Disconnect", "Can not disconnect - automode in progress !",
                                    {platform::DialogButton::Ok}, platform::MessageIcon::Warning);
        return;
    }
    link_->state().abortRequested = true;
    program_.disconnectRequested = true;
    SyncSignalsToLink();
    if (!link_->CloseLink()) {
        // The reset pulse needs a valid reset time; the port stays open.
        context_.dialogs.messageBox("Disconnect", link_->ResetTimeError(),
                                    {platform::DialogButton::Ok}, platform::MessageIcon::Error);
        return;
    }
    SetStatus(0, "Disconnected");
    Log("COM port closed");
    SetBootRomButtons(false, false, false, false, false);
    for (const auto& b : findChildren<QPushButton*>())
        if (b->objectName().startsWith("FF")) b->setEnabled(false);
    control<QPushButton>("AbortBtn")->setEnabled(false);
    pages_->setTabVisible(kPageBootRom, false);
    pages_->setTabVisible(kPageFlash, false);
    control<QPushButton>("ConnectButton")->setEnabled(true);
    control<QPushButton>("DisconnectButton")->setEnabled(false);
}

void TForm1::QuitButtonClick() {
    if (quitDone_) return;
    quitDone_ = true;
    if (port_->isOpen()) {
        link_->state().abortRequested = true;
        link_->ClosePortQuietly();
    }
    if (ResultAction a = ResultOnQuit(program_.result); a.line) {
        std::string error;
        const std::string path =
            ResolveResultPath(program_.result.fileName, QDir::currentPath().toStdString());
        if (!WriteResultFile(path, *a.line, &error)) Log(error);
    }
    context_.runtime.processMessages();
    close();
}

void TForm1::RecordResult(int code, ResultForm form) {
    const ResultAction a = chipwright::RecordResult(program_.result, code, form);
    if (a.line) {
        std::string error;
        const std::string path =
            ResolveResultPath(program_.result.fileName, QDir::currentPath().toStdString());
        if (!WriteResultFile(path, *a.line, &error)) Log(error);
    }
    if (a.quit) QuitButtonClick();
}

}  // namespace chipwright
