#pragma once

#include "torvexconfig/link/named_controls.h"

#include <QWidget>

#include <array>
#include <functional>

namespace platform {
class ValueDisplay;
}

namespace torvex {

// "Digital Display": the three measured frequencies in Hz. Stays on top.
class TForm_AnalogS : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Digital Display";
    static constexpr const char* kUnit = "Hz";

    explicit TForm_AnalogS(QWidget* parent = nullptr);

    // Shows the window centred on owner.
    void showOver(const QWidget& owner);

    // "Frequency 1", "Frequency 2", "Frequency 3".
    std::array<platform::ValueDisplay*, 3> iAnalogDisplay{};
    std::vector<NamedControl> namedControls() const;

    // Runs when the window has closed (FormClose).
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace torvex
