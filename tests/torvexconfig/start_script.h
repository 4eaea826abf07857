#pragma once

#include "platform/gui/radio_group.h"
#include "platform/gui/scripted_dialogs.h"
#include "torvexconfig/link/start_dialog.h"

#include <QDialog>

// The start dialog answered as a user does who picks the first serial port
// and presses "OK".
inline void PickFirstSerialPortAtStart(platform::ScriptedDialogs& dialogs) {
    dialogs.modalScripts["Form_Start"] = [](QDialog& d) {
        auto& start = static_cast<torvex::TForm_Start&>(d);
        start.RadioGroup1->click(0);
        start.BitBtn1Click();
    };
}
