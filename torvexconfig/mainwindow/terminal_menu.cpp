// "Terminal" of the main menu: the service terminal behind the service password.
#include "main_window.h"

#include "torvexconfig/service/service_password.h"
#include "torvexconfig/service/terminal_window.h"

#include <QAction>
#include <QMenu>

namespace torvex {

namespace {
constexpr const char* kPasswordCaption = "Service terminal";
constexpr const char* kPasswordPrompt = "Please enter password";
}  // namespace

void TForm1::bindTerminalMenu() {
    setMenuHandler(erminal1, [this] { erminal1Click(); });
}

bool TForm1::askServicePassword() {
    // Masked input; only the hash in the settings is compared with.
    const auto answer = context_.dialogs.inputBox(kPasswordCaption, kPasswordPrompt, "", true);
    return answer &&
           ServicePassword::matches(ServicePassword::storedHash(context_.settingsDir), *answer);
}

void TForm1::unlockServiceAtStart() {
    // A parameter alone passes nothing: it makes the program ask once.
    serviceUnlocked_ = !context_.arguments.empty() && askServicePassword();
    ComTestMenu->menuAction()->setVisible(serviceUnlocked_);
}

void TForm1::erminal1Click() {
    // A wrong answer or a cancel: nothing happens.
    if (!serviceUnlocked_ && !askServicePassword()) return;
    openServiceTerminal();
}

void TForm1::openServiceTerminal() {
    TFormTerminal* w = windows_.FormTerminal;
    if (!w) return;
    w->terminal().open();
    w->showOver(*this);
}

}  // namespace torvex
