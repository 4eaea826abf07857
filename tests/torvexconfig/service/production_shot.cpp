// The main window and the "Keithley" window after Messen against the stator
// and multimeter simulators, for a screenshot: production_shot [seconds]
// [file.png] (default 5 s), then it quits; with a file it saves the screen
// there a second before. Output A reads 6 mV low at +10 V, so one red
// field shows.
#include "production_app.h"

#include "torvexconfig/service/production_window.h"

#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;

    ProductionApp p;
    p.bend = [](int channel, double v) {
        return channel == 101 && std::abs(v - 10) < 1e-9 ? 9.9940 : v;
    };
    p.start();
    p.form().move(0, 0);
    p.form().Messen1011->trigger();
    torvex::TForm_Keithley& keithley = p.app->Form_Keithley();
    keithley.Edit(25)->setText("Q7b-0815");
    keithley.move(40, 40);
    keithley.raise();
    if (argc > 2) {
        const QString file = argv[2];
        QTimer::singleShot((seconds - 1) * 1000, &app,
                           [file] { QApplication::primaryScreen()->grabWindow(0).save(file); });
    }
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
