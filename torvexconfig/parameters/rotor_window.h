#pragma once

#include "torvexconfig/link/named_controls.h"

#include <QWidget>

#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace torvex {

// "ReadParameter": what the rotor read fetched. The fields show a RotorForm
// the main window binds them to; "Save" hands the report to the main window.
class TFormReadParameter : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "ReadParameter";
    static constexpr const char* kTitle = "DATA FROM ROTOR";

    explicit TFormReadParameter(QWidget* parent = nullptr);

    // Shown in the middle of the owner, as small as its fields allow (the
    // range-2 group may have been hidden since the last time).
    void showOver(const QWidget& owner);

    // "Save": runs onSave, then closes.
    void SaveClick();
    // "Exit": closes.
    void ExitClick();
    std::function<void()> onSave;

    QLineEdit* SerialNo = nullptr;
    QLineEdit* RatedTorque1 = nullptr;
    QLineEdit* Sensitivity1P = nullptr;
    QLineEdit* Sensitivity1N = nullptr;
    QGroupBox* Range2 = nullptr;  // hidden with all it holds on a single-range stator
    QLabel* Label19 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label23 = nullptr;
    QLineEdit* RatedTorque2 = nullptr;
    QLineEdit* Sensitivity2P = nullptr;
    QLineEdit* Sensitivity2N = nullptr;
    QLineEdit* TempMax = nullptr;
    QLineEdit* TempElektronik = nullptr;
    QLineEdit* TempAntrieb = nullptr;
    QLineEdit* TempMitte = nullptr;
    QLineEdit* TempAbtrieb = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Exit = nullptr;

    std::vector<NamedControl> namedControls() const;
};

}  // namespace torvex
