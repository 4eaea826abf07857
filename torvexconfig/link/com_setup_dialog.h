#pragma once

#include "app_context.h"
#include "com_ports.h"
#include "named_controls.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace torvex {

// "COM Port Option": which port the program opens, kept in conf.txt (or
// conf2.txt for the second port). The line itself is fixed at 19200 8N1.
class TFormCOMSetup : public QDialog, public PortSetup {
    Q_OBJECT
public:
    struct Variant {
        const char* objectName;
        const char* fileName;
        bool xonXoffChecked;  // default of the XOn/XOff box
        bool xonXoffEnabled;
    };
    static const Variant kTorqueMeterPort;  // conf.txt
    static const Variant kTestPort;         // conf2.txt

    static constexpr const char* kCaption = "COM Port Option";
    // Buffer sizes stay powers of two in this range.
    static constexpr int kMaxBufferSize = 1048576;
    static const std::array<int, 15> kBaudRates;

    TFormCOMSetup(AppContext& context, const Variant& variant, QWidget* parent = nullptr);

    std::string confPath() const;

    // Handlers, named as the window's events.
    void FormCreate();
    void FormShow();
    void ButtonOkClick();
    void ButtonAbortClick();
    void SpinButton1DownClick();
    void SpinButton1UpClick();
    void SpinButton2DownClick();
    void SpinButton2UpClick();

    QComboBox* ComboBoxPort = nullptr;
    QComboBox* ComboBoxBaudrate = nullptr;
    QComboBox* ComboBoxDatabit = nullptr;
    QComboBox* ComboBoxParity = nullptr;
    QComboBox* ComboBoxStop = nullptr;
    QCheckBox* CheckBoxRTSCTS = nullptr;
    QCheckBox* CheckBoxDTRDSR = nullptr;
    QCheckBox* CheckBoxSoft = nullptr;
    QLineEdit* EditBufR = nullptr;
    QLineEdit* EditBufT = nullptr;
    QToolButton* SpinButton1Up = nullptr;
    QToolButton* SpinButton1Down = nullptr;
    QToolButton* SpinButton2Up = nullptr;
    QToolButton* SpinButton2Down = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonAbort = nullptr;

    std::vector<NamedControl> namedControls() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Snapshot {
        int port, baud, databits, parity, stop;
        bool rtscts, dtrdsr, soft;
        int recv, xmit;
    };

    void buildControls();
    QWidget* spinRow(QLineEdit* edit, int rowIndex);
    void fillLists();
    void readConfFile(int& portListIndex);
    bool writeConfFile();
    void buildLineSettingsFromControls();
    void showBufferSizes();

    AppContext& context_;
    Variant variant_;
    ComPorts ports_;
    Snapshot snapshot_{};
};

}  // namespace torvex
