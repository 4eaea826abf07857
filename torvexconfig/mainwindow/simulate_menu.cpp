// "Simulate" of the "&Service" menu: the command simulator window.
#include "main_window.h"

#include "torvexconfig/service/simulate_window.h"

namespace torvex {

void TForm1::bindSimulateMenu() {
    setMenuHandler(Simulate1, [this] { Simulate1Click(); });
}

void TForm1::Simulate1Click() {
    if (TForm_Simulate* w = windows_.Form_Simulate) w->showOver(*this);
}

}  // namespace torvex
