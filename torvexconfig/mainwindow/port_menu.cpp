// The "&COM-Port" and "COM-Test" menus of the main window.
#include "main_window.h"

#include "platform/gui/dialogs.h"
#include "platform/runtime.h"
#include "torvexconfig/link/com_setup_dialog.h"

#include <QAction>

namespace torvex {

namespace {
// The second port's handlers keep their message readable this long.
constexpr int kTestPortPauseMs = 1000;
}  // namespace

void TForm1::Open1Click() {
    if (ComOpen) {
        beepStatus("Schnittstelle ist bereits geöffnet!");
        return;
    }
    const TFormCOMSetup& setup = *windows_.FormCOMSetup;
    ComPorts ports(context_.serial);
    ComHandle = ports.OpenComPort(setup.PortNumber, setup.LineSettings, setup.RecvBufferSize,
                                  setup.XmitBufferSize);
    ComOpen = ComHandle != nullptr;
    if (!ComOpen) {
        beepStatus("Cannot open COM Port!");
        action("Open1")->setEnabled(true);
        action("Close1")->setEnabled(false);
        return;
    }
    Timer1->start();
    setStatusText("COM Port is open");
    action("Open1")->setEnabled(false);
    action("Close1")->setEnabled(true);
}

void TForm1::Close1Click() {
    if (!ComOpen) {
        beepStatus("COM Port is closed");
        return;
    }
    ComPorts ports(context_.serial);
    if (ports.CloseComPort(ComHandle)) {
        Timer1->stop();
        ComOpen = false;
        setStatusText("Schnittstelle wurde geschlossen.");
        action("Open1")->setEnabled(true);
        action("Close1")->setEnabled(false);
    } else {
        beepStatus("Schnittstelle konnte nicht geschlossen werden!");
        action("Open1")->setEnabled(false);
        action("Close1")->setEnabled(true);
    }
}

void TForm1::Options1Click() {
    Close1Click();
    context_.dialogs.execModal(*windows_.FormCOMSetup);
    Open1Click();
}

void TForm1::Open2Click() {
    if (ComOpen2) {
        beepStatus("Schnittstelle ist bereits geöffnet!");
    } else {
        const TFormCOMSetup& setup = *windows_.FormCOMSetup2;
        ComPorts ports(context_.serial);
        ComHandle2 = ports.OpenComPort(setup.PortNumber, setup.LineSettings, setup.RecvBufferSize,
                                       setup.XmitBufferSize);
        ComOpen2 = ComHandle2 != nullptr;
        if (ComOpen2)
            setStatusText("COM-Test Port is open");
        else
            beepStatus("Cannot open COM Port!");
    }
    context_.runtime.sleep(kTestPortPauseMs);
}

void TForm1::Close2Click() {
    if (!ComOpen2) {
        beepStatus("COM Port is closed");
    } else {
        ComPorts ports(context_.serial);
        if (ports.CloseComPort(ComHandle2)) {
            ComOpen2 = false;
            setStatusText("Schnittstelle wurde geschlossen.");
        } else {
            beepStatus("Schnittstelle konnte nicht geschlossen werden!");
        }
    }
    context_.runtime.sleep(kTestPortPauseMs);
}

void TForm1::Option1Click() {
    Close2Click();
    context_.dialogs.execModal(*windows_.FormCOMSetup2);
    Open2Click();
}

}  // namespace torvex
