// Shows "CAN setup" filled as a user would after choosing the presets, for a
// screenshot: can_setup_shot [seconds] (default 5), then it quits.
#include "can_setup_world.h"
#include "harness.h"

#include "torvexconfig/candata/can_setup_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;

    TorvexWorld world;
    torvex::AppContext context = world.context();
    torvex::ParameterForm parameters;
    for (int k = 1; k <= torvex::ParameterForm::kCanMessages; ++k)
        parameters.CanMessages[static_cast<size_t>(k - 1)].id.setText(std::to_string(416 + k - 1));
    torvex::CanSetupForm form;
    FakeCanGraph graph;
    torvex::CanSetup setup(form, parameters, graph, context.settingsDir);
    torvex::TForm_setupcan window(context, setup);

    // Rows 0..6 take the presets in list order; the first five are on.
    for (int i = 0; i < 7; ++i) {
        window.rows[static_cast<size_t>(i)].Value->setCurrentIndex(i);
        if (i < 5) window.rows[static_cast<size_t>(i)].OnOff->setCurrentIndex(0);
    }
    window.rows[7].Value->setCurrentIndex(7);  // "Custom"
    window.rows[7].Identifier->setText("1234");
    window.rows[7].CustomName->setText("Own frame / V");
    window.rows[7].Color->setCurrentIndex(12);

    window.move(20, 20);
    window.show();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
