// "CAN Graph" in a real window with sixteen moving channels, for a look at it:
// a simulated adapter fed every 10 ms with eight frames (two channels each),
// the rows set up as "CAN setup" would. Saves the window after a few seconds.
// With a device and a settings directory it reads that bus instead (e.g.
// stator-sim --can virtualcan:can0), set up by that directory's OptionCAN.ini.
// Usage: can_graph_shot OUTPUT.png [SECONDS [DEVICE SETTINGS_DIR]]

#include "torvexconfig/candata/can_graph_window.h"

#include "platform/gui/scripted_dialogs.h"
#include "platform/gui/time_plot.h"
#include "platform/qt_can_adapter.h"
#include "platform/qt_runtime.h"
#include "platform/sim_serial.h"
#include "torvexconfig/candata/can_setup.h"
#include "torvexconfig/parameters/parameter_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kFirstId = 416;
constexpr int kFrames = 8;
constexpr int kFeedMs = 10;

void putLe(platform::CanFrame& f, size_t at, int32_t value) {
    for (size_t i = 0; i < 4; ++i)
        f.data[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

}  // namespace

// Shows the window recording (the countdown clock runs) and saves it after
// `seconds`.
int show(QApplication& app, torvex::TForm_CANDATA& window, platform::ScriptedDialogs& dialogs,
         torvex::CanSetupForm& setup, const QTemporaryDir& dir, const QString& output,
         double seconds) {
    window.show();
    dialogs.fileAnswers.push_back(dir.filePath("shot.ltt").toStdString());
    window.engine().Save1Click();  // a recording shows the countdown and "Stop"
    setup.Edit17.setText("600");

    if (std::getenv("CAN_GRAPH_SHOT_TIMING")) {
        auto* timing = new QTimer(&app);
        QObject::connect(timing, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            window.iPlot2->replotNow();
            std::fprintf(stderr, "data rate %d frames/s, one redraw %lld ms\n",
                         window.engine().dataRate(), static_cast<long long>(t.elapsed()));
        });
        timing->start(1000);
    }

    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [&] {
        window.iPlot2->replotNow();
        const bool saved = window.grab().save(output);
        std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(output));
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: can_graph_shot OUTPUT.png [SECONDS [DEVICE SETTINGS_DIR]]\n");
        return 2;
    }
    const QString output = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 8;

    const bool onBus = argc > 4;

    platform::QtRuntime runtime;
    platform::SimSerialSystem serial(runtime);
    platform::SimCanAdapter can;
    platform::QtCanAdapter bus(runtime, onBus ? argv[3] : "");
    platform::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const std::string settingsDir = onBus ? argv[4] : dir.path().toStdString();
    platform::CanAdapter& adapter = onBus ? static_cast<platform::CanAdapter&>(bus) : can;
    const torvex::AppContext context{
        runtime, serial, adapter, dialogs, dir.path().toStdString(), settingsDir, "", {}};

    torvex::CanSetupForm setup;
    torvex::TextControl receiveIdentifier;
    receiveIdentifier.setText("500");
    torvex::TForm_CANDATA window(context, setup, receiveIdentifier);
    torvex::ParameterForm parameters;
    torvex::CanSetup canSetup(setup, parameters, window, settingsDir);
    if (onBus) {
        canSetup.FormCreate();
        return show(app, window, dialogs, setup, dir, output, seconds);
    }

    // Row 2k: torque-like values in bytes 0..3 of frame k; row 2k+1: a speed
    // or, for the last two frames, a temperature in bytes 4..7.
    const auto& colours = torvex::canColourList();
    const unsigned house[] = {0x008784, 0x4F2454, 0xE74011};
    // Entries of the colour list that show on a white plot.
    const size_t picks[] = {1, 2, 3, 4, 5, 6, 7, 9, 12, 13, 26, 0, 10};
    for (int i = 0; i < torvex::kCanChannels; ++i) {
        auto& row = setup.rows[static_cast<size_t>(i)];
        const int frame = i / 2;
        const bool torque = i % 2 == 0;
        const bool temperature = !torque && frame >= kFrames - 2;
        row.OnOff.select(0);
        row.Identifier.setText(std::to_string(kFirstId + static_cast<uint32_t>(frame)));
        row.Byte.select(torque ? 1 : 0);
        row.Multiplier.setText(torque || temperature ? "0.001" : "0.1");
        const std::string name = torque ? "Torque " + std::to_string(frame + 1) + " / Nm"
                                 : temperature
                                     ? "Temperature " + std::to_string(frame + 1) + " / °C"
                                     : "Speed " + std::to_string(frame + 1) + " / rpm";
        row.CustomName.setText(name);
        const int axis = torque ? 0 : temperature ? 2 : 1;
        const unsigned rgb = i < 3 ? house[i] : colours[picks[i - 3]].rgb;
        window.applyPlotChannel(i, {name, axis, rgb, true});
    }
    torvex::CanGraphSettings settings;
    settings.spanDays = 5.0 / 86400;  // 5 s: the channels' waves are seen
    window.applyGraphSettings(settings);

    const auto feed = runtime.createTimer(kFeedMs, true);
    int tick = 0;
    feed->onTimer = [&] {
        const double t = ++tick * kFeedMs / 1000.0;
        for (int k = 0; k < kFrames; ++k) {
            platform::CanFrame f;
            f.id = kFirstId + static_cast<uint32_t>(k);
            f.length = 8;
            double torque = 40 * std::sin(2 * M_PI * (0.3 + 0.07 * k) * t + k) + 8 * k - 30;
            if (tick % (150 + 37 * k) == 0) torque += 35;  // a narrow spike now and then
            putLe(f, 0, static_cast<int32_t>(torque * 1000));
            const double second = k >= kFrames - 2
                                      ? 40 + 15 * k - 50 + 5 * std::sin(0.5 * t + k)
                                      : 1500 + 250 * k + 300 * std::sin(2 * M_PI * 0.15 * t + k);
            putLe(f, 4, static_cast<int32_t>(second * (k >= kFrames - 2 ? 1000 : 10)));
            can.inject(f);
        }
    };

    return show(app, window, dialogs, setup, dir, output, seconds);
}
