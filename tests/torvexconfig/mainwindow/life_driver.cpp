// torvexconfig as its user runs it, with one scripted session: the real
// program (real runtime, ports and dialogs) started through runProgram, then
// driven by timers. If the program is still running a while after the main
// window closed, it prints the windows left on screen and exits with
// kStillRunning instead of hanging.
//   life_driver quit-connected | close-connected | quit-with-help | send-all
#include "platform/gui/radio_group.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/mainwindow/program.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using torvex::TorvexApplication;

constexpr int kStillRunning = 3;
constexpr int kNoScenario = 2;
// How often the script looks whether the program reached its next step.
constexpr int kPollMs = 20;
// Far beyond what ending takes; only a program that does not end trips it.
constexpr int kEndLimitMs = 3000;

// Runs step once pred() holds, looking every kPollMs.
void when(std::function<bool()> pred, std::function<void()> step) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(kPollMs);
    QObject::connect(timer, &QTimer::timeout,
                     [timer, pred = std::move(pred), step = std::move(step)] {
                         if (!pred()) return;
                         timer->stop();
                         timer->deleteLater();
                         step();
                     });
    timer->start();
}

void reportIfStillRunning() {
    QTimer::singleShot(kEndLimitMs, [] {
        std::fprintf(stderr, "still running after the main window closed; windows shown:\n");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) std::fprintf(stderr, "  \"%s\"\n", qPrintable(w->windowTitle()));
        QCoreApplication::exit(kStillRunning);
    });
}

// The start dialog runs modally inside the start-up sequence: answer it
// from the message loop it runs.
void whenStartDialogShows(std::function<void(torvex::TForm_Start&)> answer) {
    const auto shown = [] {
        return qobject_cast<torvex::TForm_Start*>(QApplication::activeModalWidget());
    };
    when([shown] { return shown() != nullptr; },
         [shown, answer = std::move(answer)] { answer(*shown()); });
}

void connectToFirstPort() {
    whenStartDialogShows([](torvex::TForm_Start& start) {
        start.RadioGroup1->click(0);
        start.BitBtn1Click();
    });
}

void goOffline() {
    whenStartDialogShows([](torvex::TForm_Start& start) { start.Button1Click(); });
}

struct Scenario {
    std::function<void()> startUp;
    // Runs from the message loop once start-up is over.
    std::function<void(TorvexApplication&)> atTheMainWindow;
};

const std::map<std::string, Scenario> kScenarios = {
    {"quit-connected",
     {connectToFirstPort, [](TorvexApplication& app) { app.Form1().Quit1->trigger(); }}},
    // What the window manager's close button does.
    {"close-connected",
     {connectToFirstPort, [](TorvexApplication& app) { app.Form1().windowHandle()->close(); }}},
    // Start-up has read all parameters by now; write them all back and leave.
    {"send-all",
     {connectToFirstPort,
      [](TorvexApplication& app) {
          app.Form1().SendAll1->trigger();
          app.Form1().Quit1->trigger();
      }}},
    {"quit-with-help",
     {goOffline,
      [](TorvexApplication& app) {
          app.Form1().Help1->trigger();
          app.Form1().Quit1->trigger();
      }}},
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    torvex::configureApplication();
    const auto scenario = argc > 1 ? kScenarios.find(argv[1]) : kScenarios.end();
    if (scenario == kScenarios.end()) {
        std::fprintf(stderr,
                     "usage: life_driver quit-connected|close-connected|quit-with-help|send-all\n");
        return kNoScenario;
    }
    const Scenario& script = scenario->second;
    script.startUp();
    return torvex::runProgram(app, {}, [&script](TorvexApplication& torvexApp) {
        QTimer::singleShot(0, [&script, &torvexApp] {
            script.atTheMainWindow(torvexApp);
            reportIfStillRunning();
        });
    });
}
