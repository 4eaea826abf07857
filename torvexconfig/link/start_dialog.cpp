#include "start_dialog.h"

#include "com_setup_dialog.h"
#include "parameter_protocol.h"
#include "platform/gui/radio_group.h"
#include "platform/text_format.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvex {

namespace {
// The dialog's own clock for the probe's reply wait.
constexpr int kStartTickMs = 100;
// The stator's serial number: what "Search" asks every port for.
constexpr int kSerialNumberCode = 110;
// A bus in full flow cannot keep the queue-drain loop of the adapter check going for ever.
constexpr int kMaxDrainedFrames = 100000;
}  // namespace

TForm_Start::TForm_Start(AppContext& context, TFormCOMSetup& comSetup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context),
      comSetup_(comSetup),
      ports_(context.serial) {
    setObjectName("Form_Start");
    setWindowTitle("TorvexConfig I/O");
    buildControls();
    timer1_ = context_.runtime.createTimer(kStartTickMs, true);
    timer1_->onTimer = [this] { Timer1Timer(); };
}

TForm_Start::~TForm_Start() = default;

void TForm_Start::buildControls() {
    RadioGroup1 = new platform::RadioGroup("Serial Ports", this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup2 = new platform::RadioGroup("CAN", this);
    RadioGroup2->setObjectName("RadioGroup2");
    RadioGroup2->setEnabled(false);
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    Button1 = new QPushButton("Offline", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Search", this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton("Help", this);
    Button3->setObjectName("Button3");

    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup1, 2);
    groups->addWidget(RadioGroup2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, Button1, Button2, Button3}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm_Start::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TForm_Start::FormShow() {
    RadioGroup1->clear();
    RadioGroup2->clear();
    listSerialPorts();
    probeCanAdapter();
}

void TForm_Start::listSerialPorts() {
    portExists_.fill(false);
    listPositionOfPort_.fill(-1);
    portOfListPosition_.fill(-1);
    for (int n = 0; n <= ComPorts::kHighestPortNumber; ++n) {
        if (!ports_.ProbeComPort(n)) continue;
        const int position = RadioGroup1->count();
        RadioGroup1->addItem(QString::fromStdString(ComPorts::portName(n)));
        portExists_[n] = true;
        listPositionOfPort_[n] = position;
        portOfListPosition_[position] = n;
    }
}

void TForm_Start::probeCanAdapter() {
    platform::CanAdapter& can = context_.can;
    can.close();
    if (can.init(platform::CanAdapter::kBitTiming500k, 0) != platform::CanAdapter::kStatusOk) {
        can.close();
        return;
    }
    RadioGroup2->addItem(kCanEntry);
    platform::CanFrame frame;
    for (int i = 0; i < kMaxDrainedFrames; ++i)
        if (can.read(frame) & platform::CanAdapter::kStatusQueueEmpty) break;
    can.close();
}

void TForm_Start::Button2Click() {
    for (int n = 0; n <= ComPorts::kHighestPortNumber; ++n) {
        if (!portExists_[n]) continue;
        RadioGroup1->setItemText(listPositionOfPort_[n],
                                 QString::fromStdString(probeTorqueMeter(n)));
    }
}

std::string TForm_Start::probeTorqueMeter(int n) {
    const std::string name = ComPorts::portName(n);
    comSetup_.PortNumber = n;
    PortHandle port = ports_.OpenComPort(n, comSetup_.LineSettings, comSetup_.RecvBufferSize,
                                         comSetup_.XmitBufferSize);
    if (!port) return name + "  busy";
    ParameterExchange exchange(context_.runtime, [this] { return StartTick; });
    const auto result = exchange.run(*port, readRequest(kSerialNumberCode));
    ports_.CloseComPort(port);
    if (result.reply && result.reply->code == kSerialNumberCode)
        return name + "  Torquemeter Serial No. " +
               platform::formatFixed(result.reply->value, 0, 6);
    return name + "  N.C.";
}

void TForm_Start::BitBtn1Click() {
    const int position = RadioGroup1->itemIndex();
    if (position < 0 || position >= kTableSize || portOfListPosition_[position] < 0) {
        context_.dialogs.showMessage(" Please select a torquemeter");
        return;
    }
    comSetup_.PortNumber = portOfListPosition_[position];
    InterfaceMode = kInterfaceSerial;
    accept();
}

void TForm_Start::Button1Click() {
    InterfaceMode = kInterfaceOffline;
    reject();
}

void TForm_Start::Button3Click() {
    context_.dialogs.showHelp(context_.helpPath, kHelpTopic);
}

void TForm_Start::FormClose() {
    // Closed without "OK": no connection.
    if (result() != QDialog::Accepted) InterfaceMode = kInterfaceOffline;
}

void TForm_Start::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    FormClose();
}

void TForm_Start::reject() {
    QDialog::reject();
    FormClose();
}

void TForm_Start::Timer1Timer() {
    ++StartTick;
}

}  // namespace torvex
