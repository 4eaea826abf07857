// "&Firmware Update" of the "&Service" menu: the port is handed to the flash
// programmer while the update dialog is shown.
#include "main_window.h"

#include "platform/gui/dialogs.h"
#include "torvexconfig/service/update_dialog.h"

namespace torvex {

void TForm1::bindUpdateMenu() {
    setMenuHandler(Firmwareupdate1, [this] { Firmwareupdate1Click(); });
}

void TForm1::Firmwareupdate1Click() {
    TFormUpdate* update = windows_.FormUpdate;
    if (!update) return;
    connection_.TimerMessen->stop();
    connection_.Timer_status->stop();
    Close1Click();
    update->centreOn(*this);
    context_.dialogs.execModal(*update);
    // Whether or not the programmer has finished: a port still in use fails
    // to open as any other.
    Open1Click();
    if (connection_.Display1)
        connection_.TimerMessen->start();
    else
        connection_.Timer_status->start();
}

}  // namespace torvex
