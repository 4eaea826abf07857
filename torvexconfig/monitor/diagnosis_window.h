#pragma once

#include "torvexconfig/link/named_controls.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;

namespace platform {
class Led;
class LedBar;
class Thermometer;
class ValueDisplay;
}  // namespace platform

namespace torvex {

// "Diagnosis": the stator's internal signal and supply levels, its
// temperature and the three alarm outputs, which a double click switches.
class TForm_diagnose : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Diagnosis";
    static constexpr const char* kLedHint = "double click ON / OFF";
    // The bars show the levels times ten.
    static constexpr double kBarMaximum = 50;
    static constexpr double kThermometerMinimum = 0;
    static constexpr double kThermometerMaximum = 100;

    explicit TForm_diagnose(QWidget* parent = nullptr);

    platform::LedBar* iLedBar1 = nullptr;
    platform::LedBar* iLedBar2 = nullptr;
    // Displays 1 to 5 at index 0 to 4.
    std::array<platform::ValueDisplay*, 5> iAnalogDisplay{};
    platform::Thermometer* iThermometer1 = nullptr;
    // "Alarm Torque", "Alarm Speed", "Alarm IR".
    std::array<platform::Led*, 3> iLedRound{};
    std::array<QLabel*, 3> alarmLabels{};
    // The extra outputs "V1", "V3", "V2" and the panel that holds them.
    std::array<platform::ValueDisplay*, 3> iAnalogOutput{};
    QWidget* voltages = nullptr;
    std::vector<NamedControl> namedControls() const;

    // Double click on alarm LED 1, 2 or 3.
    std::function<void(int led)> onLedDoubleClick;
    // Runs when the window has closed (FormClose).
    std::function<void()> onClosed;
};

}  // namespace torvex
