/*
 * The Diagnosis dialog is built from platform instruments. Three columns pair two LED bars and a
 * thermometer with their value displays. A right-hand column holds the two supply displays, the
 * three internal-voltage displays and the three alarm LEDs. The window itself only shows values:
 * double clicks on an alarm LED and the dialog's ending go out through the onLedDoubleClick and
 * onClosed callbacks, and each is skipped while unset. namedControls lists every named instrument
 * with its type, built from the same name arrays the constructor uses.
 */
#include "diagnosis_window.h"

#include "platform/gui/instruments.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace torvex {

namespace {
// These are the object names by index: index i names display i+1. The same arrays feed
// namedControls, so the names there match the ones set here.
constexpr const char* kDisplayNames[] = {"iAnalogDisplay1", "iAnalogDisplay2", "iAnalogDisplay3",
                                         "iAnalogDisplay4", "iAnalogDisplay5"};
constexpr const char* kLedNames[] = {"iLedRound1", "iLedRound2", "iLedRound3"};
constexpr const char* kLedTexts[] = {"Alarm Torque", "Alarm Speed", "Alarm IR"};
constexpr const char* kOutputNames[] = {"iAnalogOutput1", "iAnalogOutput2", "iAnalogOutput3"};
// These are the labels for iAnalogOutput by index, so iAnalogOutput[1] is shown as "V3" and
// iAnalogOutput[2] as "V2".
constexpr const char* kOutputTexts[] = {"V1", "V3", "V2"};
constexpr int kDisplayWidth = 110;

// Each display gets its object name and a minimum width of kDisplayWidth (110), so the displays in
// the columns and grids line up in width.
platform::ValueDisplay* valueDisplay(const char* name, const QString& unit, QWidget* parent) {
    auto* d = new platform::ValueDisplay(unit, 2, parent);
    d->setObjectName(name);
    d->setMinimumWidth(kDisplayWidth);
    return d;
}
}  // namespace

TForm_diagnose::TForm_diagnose(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_diagnose");
    setWindowTitle(kCaption);
    for (size_t i = 0; i < iAnalogDisplay.size(); ++i) {
        // Display 2 is the temperature, 4 and 5 are supply voltages.
        const QString unit = i == 1 ? "\u00b0C" : (i == 3 || i == 4) ? "V" : "";
        iAnalogDisplay[i] = valueDisplay(kDisplayNames[i], unit, this);
    }

    auto* layout = new QHBoxLayout(this);
    // Each call adds a titled group box to the row. The instrument is centred above its display
    // and takes the stretch.
    const auto column = [&](const QString& title, QWidget* instrument, QWidget* display) {
        auto* box = new QGroupBox(title, this);
        auto* v = new QVBoxLayout(box);
        v->addWidget(instrument, 1, Qt::AlignHCenter);
        v->addWidget(display);
        layout->addWidget(box);
        return box;
    };
    iLedBar1 = new platform::LedBar(0, kBarMaximum, this);
    iLedBar1->setObjectName("iLedBar1");
    // Columns don't follow display order: "Level 2" uses display 3 (index 2) and "Temperature"
    // uses display 2 (index 1).
    column("Level 1", iLedBar1, iAnalogDisplay[0]);
    iLedBar2 = new platform::LedBar(0, kBarMaximum, this);
    iLedBar2->setObjectName("iLedBar2");
    column("Level 2", iLedBar2, iAnalogDisplay[2]);
    iThermometer1 = new platform::Thermometer(kThermometerMinimum, kThermometerMaximum, this);
    iThermometer1->setObjectName("iThermometer1");
    column("Temperature", iThermometer1, iAnalogDisplay[1]);

    auto* right = new QVBoxLayout;
    auto* supply = new QGroupBox("Supply", this);
    auto* supplyRows = new QGridLayout(supply);
    supplyRows->addWidget(new QLabel("Supply 1", supply), 0, 0);
    // "Supply 1" shows display 5 (index 4) and "Supply 2" shows display 4 (index 3).
    supplyRows->addWidget(iAnalogDisplay[4], 0, 1);
    supplyRows->addWidget(new QLabel("Supply 2", supply), 1, 0);
    supplyRows->addWidget(iAnalogDisplay[3], 1, 1);
    right->addWidget(supply);

    voltages = new QGroupBox("Internal voltages", this);
    voltages->setObjectName("voltages");
    auto* voltageRows = new QGridLayout(voltages);
    for (size_t i = 0; i < iAnalogOutput.size(); ++i) {
        iAnalogOutput[i] = valueDisplay(kOutputNames[i], "V", voltages);
        voltageRows->addWidget(new QLabel(kOutputTexts[i], voltages), static_cast<int>(i), 0);
        voltageRows->addWidget(iAnalogOutput[i], static_cast<int>(i), 1);
    }
    right->addWidget(voltages);

    auto* alarms = new QGroupBox("Alarm outputs", this);
    auto* alarmRows = new QGridLayout(alarms);
    for (size_t i = 0; i < iLedRound.size(); ++i) {
        auto* led = new platform::Led(QColor(230, 30, 30), alarms);
        led->setObjectName(kLedNames[i]);
        led->setToolTip(kLedHint);
        // The number is captured by value as 1 to 3, so the callback gets the LED's place rather
        // than the loop index. onLedDoubleClick is checked at click time, so it may be set after
        // construction.
        led->onDoubleClick = [this, number = static_cast<int>(i) + 1] {
            if (onLedDoubleClick) onLedDoubleClick(number);
        };
        iLedRound[i] = led;
        alarmLabels[i] = new QLabel(kLedTexts[i], alarms);
        alarmLabels[i]->setToolTip(kLedHint);
        alarmRows->addWidget(led, static_cast<int>(i), 0);
        alarmRows->addWidget(alarmLabels[i], static_cast<int>(i), 1);
    }
    right->addWidget(alarms);
    right->addStretch();
    layout->addLayout(right);

    // QDialog::finished is emitted whenever the dialog ends through accept, reject or done, so
    // onClosed runs in every such case. It too is checked at that moment and may be set later.
    connect(this, &QDialog::finished, this, [this] {
        if (onClosed) onClosed();
    });
}

std::vector<NamedControl> TForm_diagnose::namedControls() const {
    // The fixed controls come first, then displays 1 to 5, the LEDs and the outputs. Each loop
    // uses the same name arrays as the constructor, so the names match the objects.
    std::vector<NamedControl> table = {
        {"iLedBar1", platform::LedBar::staticMetaObject, iLedBar1},
        {"iLedBar2", platform::LedBar::staticMetaObject, iLedBar2},
        {"iThermometer1", platform::Thermometer::staticMetaObject, iThermometer1},
        {"voltages", QWidget::staticMetaObject, voltages},
    };
    for (size_t i = 0; i < iAnalogDisplay.size(); ++i)
        table.push_back(
            {kDisplayNames[i], platform::ValueDisplay::staticMetaObject, iAnalogDisplay[i]});
    for (size_t i = 0; i < iLedRound.size(); ++i)
        table.push_back({kLedNames[i], platform::Led::staticMetaObject, iLedRound[i]});
    for (size_t i = 0; i < iAnalogOutput.size(); ++i)
        table.push_back(
            {kOutputNames[i], platform::ValueDisplay::staticMetaObject, iAnalogOutput[i]});
    return table;
}

}  // namespace torvex
