// The real program against stator-sim with the service terminal open on one
// of the stator's screens, for a screenshot:
//   COMPORTS="1=PTY" terminal_shot [KEY [SECONDS [PNG]]]
// connects to COM1, opens the terminal, types KEY (default "p", the stator
// parameters), saves the whole screen to PNG when given, and quits after
// SECONDS (default 6).
#include "platform/gui/radio_group.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/mainwindow/program.h"
#include "torvexconfig/service/terminal_window.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {
// The stator prints its menu first; the key goes after it.
constexpr int kMenuMs = 1500;
constexpr int kPollMs = 20;

void answerStartDialog() {
    auto* timer = new QTimer(qApp);
    timer->setInterval(kPollMs);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* start = qobject_cast<torvex::TForm_Start*>(QApplication::activeModalWidget());
        if (!start) return;
        timer->stop();
        start->RadioGroup1->click(0);
        start->BitBtn1Click();
    });
    timer->start();
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    torvex::configureApplication();
    const std::string key = argc > 1 ? argv[1] : "p";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 6;
    const QString png = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    answerStartDialog();
    return torvex::runProgram(app, {}, [&](torvex::TorvexApplication& program) {
        program.Form1().move(0, 0);
        program.Form1().openServiceTerminal();
        QTimer::singleShot(kMenuMs, [&program, key] {
            for (const char c : key) program.FormTerminal().terminal().key(static_cast<uint8_t>(c));
        });
        QTimer::singleShot(seconds * 1000, [&app, png] {
            if (!png.isEmpty() && !QGuiApplication::primaryScreen()->grabWindow(0).save(png))
                app.exit(1);
            else
                QApplication::quit();
        });
    });
}
