#pragma once

#include "app_context.h"
#include "com_ports.h"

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
class TFormCOMSetup : public QDialog {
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

    // Buffer sizes stay powers of two in this range.
    static constexpr int kMaxBufferSize = 1048576;
    static constexpr int kDefaultBufferSize = 2048;
    static const std::array<int, 15> kBaudRates;

    TFormCOMSetup(AppContext& context, const Variant& variant, QWidget* parent = nullptr);

    int PortNumber = 0;
    int RecvBufferSize = kDefaultBufferSize;
    int XmitBufferSize = kDefaultBufferSize;
    platform::LineSettings LineSettings;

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

    QComboBox* ComboBoxPort;
    QComboBox* ComboBoxBaudrate;
    QComboBox* ComboBoxDatabit;
    QComboBox* ComboBoxParity;
    QComboBox* ComboBoxStop;
    QCheckBox* CheckBoxRTSCTS;
    QCheckBox* CheckBoxDTRDSR;
    QCheckBox* CheckBoxSoft;
    QLineEdit* EditBufR;
    QLineEdit* EditBufT;
    QPushButton* ButtonOk;
    QPushButton* ButtonAbort;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Snapshot {
        int port, baud, databits, parity, stop;
        bool rtscts, dtrdsr, soft;
        int recv, xmit;
    };

    void buildControls();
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
