/*
 * Dialog that chooses the COM port and stores the choice in a three-line file in the work
 * directory. The constructor builds the controls, then FormCreate lists the ports the system has
 * and applies the file's saved list index, port number and baud index on top. Each showing
 * snapshots the controls. Abort restores that snapshot and rejects; Ok writes the file, copies the
 * controls into the inherited PortSetup line settings and accepts. Apart from the port list, only
 * the XOn/XOff box of the test-port variant can be changed; the other controls just show values.
 */
#include "com_setup_dialog.h"

#include "platform/paths.h"
#include "platform/text_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <fstream>
#include <sstream>

namespace torvex {

// The torque-meter variant keeps its choice in conf.txt, with XOn/XOff unchecked and disabled. The
// test-port variant uses conf2.txt, with the box checked and enabled.
const TFormCOMSetup::Variant TFormCOMSetup::kTorqueMeterPort{"FormCOMSetup", "conf.txt", false,
                                                             false};
const TFormCOMSetup::Variant TFormCOMSetup::kTestPort{"FormCOMSetup2", "conf2.txt", true, true};

// Indexes into this table are what the file stores as its baud line and what the baud list shows,
// so the order must stay as it is; index 8 is 19200.
const std::array<int, 15> TFormCOMSetup::kBaudRates{110,   300,   600,    1200,   2400,
                                                    4800,  9600,  14400,  19200,  38400,
                                                    56000, 57600, 115200, 128000, 256000};

namespace {
// Defaults of the lists: 19200 baud, 8 data bits, no parity, one stop bit.
constexpr int kDefaultBaudIndex = 8;
// Index 3 of the list "5","6","7","8" is 8 data bits.
constexpr int kDefaultDataBitIndex = 3;
// Without conf.txt the second list entry is selected, while COM1 is opened.
constexpr int kPortListIndexWithoutFile = 1;

// Built disabled, so its click handlers run only when called directly.
QToolButton* spinButton(const QString& name, Qt::ArrowType arrow, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setEnabled(false);
    return b;
}
}  // namespace

TFormCOMSetup::TFormCOMSetup(AppContext& context, const Variant& variant, QWidget* parent)
    : QDialog(parent), context_(context), variant_(variant), ports_(context.serial) {
    setObjectName(variant.objectName);
    setWindowTitle("COM Port Option");
    buildControls();
    FormCreate();
}

std::string TFormCOMSetup::confPath() const {
    return platform::joinPath(context_.workDir, variant_.fileName);
}

void TFormCOMSetup::buildControls() {
    // The object names set here are what the findChild lookups below, and any lookup by name, rely
    // on.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    ComboBoxPort = named(new QComboBox(this), "ComboBoxPort");
    ComboBoxBaudrate = named(new QComboBox(this), "ComboBoxBaudrate");
    ComboBoxDatabit = named(new QComboBox(this), "ComboBoxDatabit");
    ComboBoxParity = named(new QComboBox(this), "ComboBoxParity");
    ComboBoxStop = named(new QComboBox(this), "ComboBoxStop");
    CheckBoxRTSCTS = named(new QCheckBox("RTS/CTS-Handshake", this), "CheckBoxRTSCTS");
    CheckBoxDTRDSR = named(new QCheckBox("D&TR/DSR-Handshake", this), "CheckBoxDTRDSR");
    CheckBoxSoft = named(new QCheckBox("&XOn/XOff-Protokoll", this), "CheckBoxSoft");
    EditBufR = named(new QLineEdit(this), "EditBufR");
    EditBufT = named(new QLineEdit(this), "EditBufT");
    ButtonOk = named(new QPushButton("&Ok", this), "ButtonOk");
    ButtonAbort = named(new QPushButton("&Abort", this), "ButtonAbort");

    // These controls only display values; only the port list, the buttons and, per variant, the
    // XOn/XOff box stay usable.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxBaudrate, ComboBoxDatabit,
                                                      ComboBoxParity, ComboBoxStop, CheckBoxRTSCTS,
                                                      CheckBoxDTRDSR, EditBufR, EditBufT})
        w->setEnabled(false);
    CheckBoxSoft->setEnabled(variant_.xonXoffEnabled);
    EditBufR->setReadOnly(true);
    EditBufT->setReadOnly(true);

    auto* format = new QGroupBox(" Format ", this);
    auto* formatLayout = new QFormLayout(format);
    formatLayout->addRow("&Baudrate", ComboBoxBaudrate);
    formatLayout->addRow("&Datenbit", ComboBoxDatabit);
    formatLayout->addRow("&Paritätsbit", ComboBoxParity);
    formatLayout->addRow("St&oppbits", ComboBoxStop);

    auto* handshake = new QGroupBox(" Handshake ", this);
    auto* handshakeLayout = new QVBoxLayout(handshake);
    handshakeLayout->addWidget(CheckBoxRTSCTS);
    handshakeLayout->addWidget(CheckBoxDTRDSR);
    handshakeLayout->addWidget(CheckBoxSoft);

    auto* buffer = new QGroupBox("Buffer", this);
    auto* bufferLayout = new QFormLayout(buffer);
    auto spinRow = [this](QLineEdit* edit, const QString& name) {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edit);
        h->addWidget(spinButton(name + "Up", Qt::UpArrow, row));
        h->addWidget(spinButton(name + "Down", Qt::DownArrow, row));
        return row;
    };
    bufferLayout->addRow("&Receive", spinRow(EditBufR, "SpinButton1"));
    bufferLayout->addRow("Transmit", spinRow(EditBufT, "SpinButton2"));

    auto* top = new QFormLayout;
    top->addRow("&COM Port", ComboBoxPort);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonAbort);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(format);
    layout->addWidget(handshake);
    layout->addWidget(buffer);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonAbort, &QPushButton::clicked, this, [this] { ButtonAbortClick(); });
    // The spin buttons are created inside spinRow and not kept in members, so they are found again
    // by the object names spinButton gave them.
    connect(findChild<QToolButton*>("SpinButton1Up"), &QToolButton::clicked, this,
            [this] { SpinButton1UpClick(); });
    connect(findChild<QToolButton*>("SpinButton1Down"), &QToolButton::clicked, this,
            [this] { SpinButton1DownClick(); });
    connect(findChild<QToolButton*>("SpinButton2Up"), &QToolButton::clicked, this,
            [this] { SpinButton2UpClick(); });
    connect(findChild<QToolButton*>("SpinButton2Down"), &QToolButton::clicked, this,
            [this] { SpinButton2DownClick(); });
}

void TFormCOMSetup::fillLists() {
    ComboBoxPort->clear();
    // Only ports that ProbeComPort finds get an entry, so a list index is not a port number. With
    // only COM3 and COM5 present, index 1 is COM5.
    for (int n = 0; n <= ComPorts::kHighestPortNumber; ++n) {
        if (!ports_.ProbeComPort(n)) continue;
        ComboBoxPort->addItem(QString::fromStdString(ComPorts::portName(n)));
        ComboBoxPort->setCurrentIndex(0);
    }
    ComboBoxBaudrate->clear();
    for (int rate : kBaudRates) ComboBoxBaudrate->addItem(QString::number(rate));
    ComboBoxDatabit->clear();
    ComboBoxDatabit->addItems({"5", "6", "7", "8"});
    ComboBoxParity->clear();
    ComboBoxParity->addItems({"none", "odd", "even", "mark", "space"});
    ComboBoxStop->clear();
    ComboBoxStop->addItems({"1", "1,5", "2"});
    ComboBoxBaudrate->setCurrentIndex(kDefaultBaudIndex);
    ComboBoxDatabit->setCurrentIndex(kDefaultDataBitIndex);
    ComboBoxParity->setCurrentIndex(0);
    ComboBoxStop->setCurrentIndex(0);
    CheckBoxRTSCTS->setChecked(false);
    CheckBoxDTRDSR->setChecked(false);
    CheckBoxSoft->setChecked(variant_.xonXoffChecked);
}

void TFormCOMSetup::FormCreate() {
    fillLists();
    // With no file the second list entry is chosen while PortNumber stays 0 (COM1); readConfFile
    // may replace both.
    int portListIndex = kPortListIndexWithoutFile;
    PortNumber = 0;
    readConfFile(portListIndex);
    // An index past the end leaves the list without selection.
    ComboBoxPort->setCurrentIndex(portListIndex < ComboBoxPort->count() ? portListIndex : -1);
    LineSettings = platform::LineSettings{};  // 19200 baud, 8 data bits, no parity, 1 stop bit
    // Buffer sizes return to 2048 on each FormCreate; they are not kept in the file.
    RecvBufferSize = XmitBufferSize = kDefaultBufferSize;
    showBufferSizes();
}

void TFormCOMSetup::readConfFile(int& portListIndex) {
    // The file holds one number per line: port list index, zero-based port number, baud list
    // index. For example "1", "2", "8" selects the second list entry, COM3 and 19200 baud.
    std::ifstream in(confPath(), std::ios::binary);
    if (!in) return;  // no file: the defaults
    std::string lines[3];
    for (auto& line : lines) std::getline(in, line);
    const auto index = platform::parseInt(lines[0]);
    const auto port = platform::parseInt(lines[1]);
    const auto baud = platform::parseInt(lines[2]);
    // If any of the three lines is not a whole number, the message is shown and the defaults set
    // by FormCreate stay.
    if (!index || !port || !baud) {
        context_.dialogs.showMessage(confPath() +
                                     " does not hold three whole numbers; the default port "
                                     "settings are used.");
        return;
    }
    // The list index is not checked here; FormCreate clears the selection when it is past the end.
    // The baud index is checked at once, and an out-of-range value leaves no baud selected.
    portListIndex = static_cast<int>(*index);
    PortNumber = static_cast<int>(*port);
    ComboBoxBaudrate->setCurrentIndex(
        *baud >= 0 && *baud < ComboBoxBaudrate->count() ? static_cast<int>(*baud) : -1);
}

void TFormCOMSetup::showEvent(QShowEvent* event) {
    // The snapshot is taken before the base show handling. It records the controls as they are
    // each time the dialog opens, not only the first time.
    FormShow();
    QDialog::showEvent(event);
}

void TFormCOMSetup::FormShow() {
    snapshot_ = {ComboBoxPort->currentIndex(),
                 ComboBoxBaudrate->currentIndex(),
                 ComboBoxDatabit->currentIndex(),
                 ComboBoxParity->currentIndex(),
                 ComboBoxStop->currentIndex(),
                 CheckBoxRTSCTS->isChecked(),
                 CheckBoxDTRDSR->isChecked(),
                 CheckBoxSoft->isChecked(),
                 RecvBufferSize,
                 XmitBufferSize};
}

void TFormCOMSetup::ButtonOkClick() {
    const QString entry = ComboBoxPort->currentText();
    // The port comes from the entry's text, not its list index. The fourth character must be the
    // digit of "COMn", so "COM4" gives PortNumber 3.
    if (ComboBoxPort->currentIndex() < 0 || entry.size() < 4 || !entry[3].isDigit()) {
        context_.dialogs.showMessage("Please select a COM port.");
        return;
    }
    PortNumber = entry[3].digitValue() - 1;
    // A failed save is reported but does not stop the dialog: the line settings are still built
    // and the dialog accepted.
    if (!writeConfFile())
        context_.dialogs.showMessage("The port settings could not be saved in " + confPath() + ".");
    buildLineSettingsFromControls();
    accept();
}

bool TFormCOMSetup::writeConfFile() {
    std::ostringstream text;
    // Written with CR LF line ends, in the order readConfFile reads back: list index, port number,
    // baud index. Truncation replaces the old file.
    text << ComboBoxPort->currentIndex() << "\r\n"
         << PortNumber << "\r\n"
         << ComboBoxBaudrate->currentIndex() << "\r\n";
    std::ofstream out(confPath(), std::ios::binary | std::ios::trunc);
    out << text.str();
    return static_cast<bool>(out.flush());
}

void TFormCOMSetup::buildLineSettingsFromControls() {
    const int baudIndex = ComboBoxBaudrate->currentIndex();
    // With no baud selected, the previous baud is kept; the other lists fall back to their first
    // entry when nothing is selected.
    if (baudIndex >= 0) LineSettings.baud = kBaudRates[static_cast<size_t>(baudIndex)];
    // Data bits are the list index plus 5, so index 3 gives 8. Parity and stop bits use the index
    // directly as the enum value, so the list order must match the order of the enums.
    LineSettings.dataBits = std::max(ComboBoxDatabit->currentIndex(), 0) + 5;
    LineSettings.parity =
        static_cast<platform::Parity>(std::max(ComboBoxParity->currentIndex(), 0));
    LineSettings.stopBits =
        static_cast<platform::StopBits>(std::max(ComboBoxStop->currentIndex(), 0));
    LineSettings.rtsCtsHandshake = CheckBoxRTSCTS->isChecked();
    LineSettings.dtrDsrHandshake = CheckBoxDTRDSR->isChecked();
    LineSettings.xonXoff = CheckBoxSoft->isChecked();
}

void TFormCOMSetup::ButtonAbortClick() {
    // Restores everything FormShow recorded, buffer sizes included, so changes made since the
    // dialog opened are dropped.
    ComboBoxPort->setCurrentIndex(snapshot_.port);
    ComboBoxBaudrate->setCurrentIndex(snapshot_.baud);
    ComboBoxDatabit->setCurrentIndex(snapshot_.databits);
    ComboBoxParity->setCurrentIndex(snapshot_.parity);
    ComboBoxStop->setCurrentIndex(snapshot_.stop);
    CheckBoxRTSCTS->setChecked(snapshot_.rtscts);
    CheckBoxDTRDSR->setChecked(snapshot_.dtrdsr);
    CheckBoxSoft->setChecked(snapshot_.soft);
    RecvBufferSize = snapshot_.recv;
    XmitBufferSize = snapshot_.xmit;
    showBufferSizes();
    reject();
}

namespace {
int halved(int size) {
    // Halving stops at 1, so a power of two never reaches 0: 2048 becomes 1024, and 1 stays 1.
    return size > 1 ? size / 2 : size;
}
int doubled(int size) {
    // Doubling is allowed only up to 524288, whose double is kMaxBufferSize (1048576). At the
    // maximum the size stays.
    return size < TFormCOMSetup::kMaxBufferSize / 2 + 1 ? size * 2 : size;
}
}  // namespace

void TFormCOMSetup::SpinButton1DownClick() {
    RecvBufferSize = halved(RecvBufferSize);
    showBufferSizes();
}
void TFormCOMSetup::SpinButton1UpClick() {
    RecvBufferSize = doubled(RecvBufferSize);
    showBufferSizes();
}
void TFormCOMSetup::SpinButton2DownClick() {
    XmitBufferSize = halved(XmitBufferSize);
    showBufferSizes();
}
void TFormCOMSetup::SpinButton2UpClick() {
    XmitBufferSize = doubled(XmitBufferSize);
    showBufferSizes();
}

void TFormCOMSetup::showBufferSizes() {
    // The edits are read-only and show only these members, so every change to the sizes must come
    // through here to appear.
    EditBufR->setText(QString::number(RecvBufferSize));
    EditBufT->setText(QString::number(XmitBufferSize));
}

}  // namespace torvex
