#pragma once

#include "can_setup.h"
#include "torvexconfig/link/app_context.h"
#include "torvexconfig/link/named_controls.h"

#include <QDialog>

#include <array>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class RadioGroup;
}

namespace torvex {

class FormBinding;

// "CAN setup": sixteen channel rows built from one row description, the
// recording options, "Apply" and "Cancel". Its widgets follow the set-up's
// form both ways, so what the user changes decodes at once.
class TForm_setupcan : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "CAN setup";
    static constexpr const char* kHelpTopic = "3623";  // F1

    // The widgets of one channel row, in column order.
    struct RowWidgets {
        QComboBox* Value = nullptr;       // ComboBox100+i
        QComboBox* YAxis = nullptr;       // ComboBox120+i
        QComboBox* OnOff = nullptr;       // ComboBox140+i
        QComboBox* Color = nullptr;       // ColorBox(i+1)
        QLineEdit* Identifier = nullptr;  // Edit(i+1)
        QLineEdit* CustomName = nullptr;  // Edit120+i
        QComboBox* Byte = nullptr;        // ComboBox160+i
        QLineEdit* Multiplier = nullptr;  // Edit140+i
    };

    // Builds the window and runs the set-up's creation: the file is loaded
    // and the CAN window configured before this returns.
    TForm_setupcan(AppContext& context, CanSetup& setup, QWidget* parent = nullptr);

    void BitBtn1Click();  // "Apply"
    void BitBtn2Click();  // "Cancel"

    std::array<RowWidgets, kCanChannels> rows;
    QComboBox* ComboBox1 = nullptr;               // "Data save every"
    platform::RadioGroup* RadioGroup1 = nullptr;  // "Time Format"
    QLineEdit* Edit17 = nullptr;                  // "Countdown save/s"
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    std::vector<NamedControl> namedControls() const;

private:
    void buildControls();
    QWidget* buildRows();
    QWidget* buildOptions();

    AppContext& context_;
    CanSetup& setup_;
    FormBinding* binding_;
};

}  // namespace torvex
