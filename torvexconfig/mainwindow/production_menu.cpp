// The production test's items of the "COM-Test" menu: Kalibrieren, Messen and
// stromtest, with the results in the "Keithley" window.
#include "main_window.h"

#include "platform/gui/dialogs.h"
#include "torvexconfig/service/production_window.h"

#include <QPlainTextEdit>

#include <functional>
#include <utility>

namespace torvex {

void TForm1::bindProductionMenu() {
    setMenuHandler(Kalibrieren1, [this] { Kalibrieren1Click(); });
    setMenuHandler(Messen1011, [this] { Messen1011Click(); });
    setMenuHandler(stromtest1, [this] { stromtest1Click(); });
}

namespace {

// What the procedures need of the main window, given at each start: the
// windows are known only once the program has made them all.
ProductionTest& hookedTest(TForm_Keithley& window, std::function<void()> openTerminal,
                           QPlainTextEdit& memo, platform::Dialogs& dialogs) {
    ProductionTest& test = window.test();
    test.hooks.showWindow = [&window] {
        window.show();
        window.raise();
    };
    // Without a password: this menu exists only once the password was given
    // at start-up.
    test.hooks.openTerminal = std::move(openTerminal);
    test.hooks.message = [&dialogs](const std::string& caption, const std::string& text) {
        dialogs.messageBox(caption, text, {platform::DialogButton::Ok},
                           platform::MessageIcon::Information);
    };
    test.multimeter().onRawText = [&memo](const std::string& raw) {
        memo.setPlainText(QString::fromLatin1(raw.c_str()));
    };
    return test;
}

}  // namespace

void TForm1::Kalibrieren1Click() {
    if (TForm_Keithley* w = windows_.Form_Keithley)
        hookedTest(
            *w, [this] { openServiceTerminal(); }, *MemoRxD, context_.dialogs)
            .Kalibrieren1Click();
}

void TForm1::Messen1011Click() {
    if (TForm_Keithley* w = windows_.Form_Keithley)
        hookedTest(
            *w, [this] { openServiceTerminal(); }, *MemoRxD, context_.dialogs)
            .Messen1011Click();
}

void TForm1::stromtest1Click() {
    if (TForm_Keithley* w = windows_.Form_Keithley)
        hookedTest(
            *w, [this] { openServiceTerminal(); }, *MemoRxD, context_.dialogs)
            .stromtest1Click();
}

}  // namespace torvex
