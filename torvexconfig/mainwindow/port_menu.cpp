// The "&COM-Port" and "COM-Test" menus of the main window.
#include "main_window.h"

#include "platform/gui/dialogs.h"
#include "platform/runtime.h"
#include "torvexconfig/link/com_setup_dialog.h"

#include <QAction>
#include <QLabel>

namespace torvex {

namespace {
// The second port's handlers keep their message readable this long.
constexpr int kTestPortPauseMs = 1000;
}  // namespace

// After each attempt, Open1 and Close1 are set opposite to each other. A failed open leaves Open1
// enabled for a retry and Close1 disabled.
void TForm1::Open1Click() {
    if (connection_.ComOpen) {
        beepStatus("Schnittstelle ist bereits geöffnet!");
        return;
    }
    // The port's settings come from the COM setup window, which is dereferenced directly, so that
    // window must exist before this item is used.
    const bool opened = connection_.openPort(*windows_.FormCOMSetup);
    if (opened)
        setStatusText("COM Port is open");
    else
        beepStatus("Cannot open COM Port!");
    Open1->setEnabled(!opened);
    Close1->setEnabled(opened);
}

void TForm1::Close1Click() {
    if (!connection_.ComOpen) {
        beepStatus("COM Port is closed");
        return;
    }
    const bool closed = connection_.closePort();
    if (closed)
        setStatusText("Schnittstelle wurde geschlossen.");
    else
        beepStatus("Schnittstelle konnte nicht geschlossen werden!");
    // A failed close leaves Close1 enabled and Open1 disabled, so the user can try closing again.
    Open1->setEnabled(closed);
    Close1->setEnabled(!closed);
}

// The port is closed first so the dialog's new settings take effect on the reopen. If the port was
// already closed, Close1Click only beeps and the dialog still opens.
void TForm1::Options1Click() {
    Close1Click();
    context_.dialogs.execModal(*windows_.FormCOMSetup);
    Open1Click();
}

// Unlike the first port's handlers, these change no menu items. Each one draws its status at once
// and then blocks for kTestPortPauseMs, which is 1000 ms.
void TForm1::Open2Click() {
    if (connection_.ComOpen2)
        beepStatus("Schnittstelle ist bereits geöffnet!");
    else if (connection_.openTestPort(*windows_.FormCOMSetup2))
        setStatusText("COM-Test Port is open");
    else
        beepStatus("Cannot open COM Port!");
    drawStatusNow();
    context_.runtime.sleep(kTestPortPauseMs);
}

void TForm1::Close2Click() {
    if (!connection_.ComOpen2)
        beepStatus("COM Port is closed");
    else if (connection_.closeTestPort())
        setStatusText("Schnittstelle wurde geschlossen.");
    else
        beepStatus("Schnittstelle konnte nicht geschlossen werden!");
    drawStatusNow();
    context_.runtime.sleep(kTestPortPauseMs);
}

void TForm1::Option1Click() {
    Close2Click();
    context_.dialogs.execModal(*windows_.FormCOMSetup2);
    Open2Click();
}

void TForm1::drawStatusNow() {
    // The wait that follows blocks the window: the text must be drawn before it.
    statusLabel_->repaint();
}

}  // namespace torvex
