/*
 * Lets the user pick the torque meter's serial port or go offline before the main window starts
 * work. Each time the dialog is shown, it lists the serial ports that pass ProbeComPort and probes
 * the CAN adapter. "Search" then opens every listed port in turn with the COM set-up's line
 * settings, asks for the serial number and writes the outcome into that port's row. "OK" copies
 * the chosen port into the COM set-up and sets the connection's InterfaceMode to serial, while
 * "Offline" and a close both end in reject, which leaves the mode offline.
 */
#include "start_dialog.h"

#include "can_driver.h"
#include "com_setup_dialog.h"
#include "parameter_protocol.h"
#include "platform/gui/radio_group.h"
#include "platform/text_format.h"
#include "stator_connection.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace torvex {

namespace {
// The dialog's own clock for the probe's reply wait.
constexpr int kStartTickMs = 100;
// The stator's serial number: what "Search" asks every port for.
constexpr int kSerialNumberCode = 110;
// Wide enough for "COMn  Torquemeter Serial No. nnnnnn" beside the CAN group.
constexpr int kDialogWidth = 460;

// One row per button: the member that receives the widget, its object name, caption and click
// handler. buildControls and namedControls both walk this table, so they always agree on the four
// buttons.
struct ButtonRow {
    QPushButton* TForm_Start::*member;
    const char* objectName;
    const char* caption;
    void (TForm_Start::*handler)();
};
const ButtonRow kButtons[] = {
    {&TForm_Start::BitBtn1, "BitBtn1", "OK", &TForm_Start::BitBtn1Click},
    {&TForm_Start::Button1, "Button1", "Offline", &TForm_Start::Button1Click},
    {&TForm_Start::Button2, "Button2", "Search", &TForm_Start::Button2Click},
    {&TForm_Start::Button3, "Button3", "Help", &TForm_Start::Button3Click},
};
}  // namespace

TForm_Start::TForm_Start(AppContext& context, TFormCOMSetup& comSetup, StatorConnection& connection,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      context_(context),
      comSetup_(comSetup),
      connection_(connection),
      ports_(context.serial) {
    setObjectName("Form_Start");
    setWindowTitle(kCaption);
    // The controls must exist before the name check, because that check reads the group and button
    // members, which stay null until buildControls sets them.
    buildControls();
    requireNamedControls(*this, namedControls());
    // The serial-number probe's reply wait counts StartTick, which this timer's handler advances
    // by one per 100 ms period.
    timer1_ = context_.runtime.createTimer(kStartTickMs, true);
    timer1_->onTimer = [this] { Timer1Timer(); };
}

TForm_Start::~TForm_Start() = default;

std::vector<NamedControl> TForm_Start::namedControls() const {
    std::vector<NamedControl> table = {
        {"RadioGroup1", platform::RadioGroup::staticMetaObject, RadioGroup1},
        {"RadioGroup2", platform::RadioGroup::staticMetaObject, RadioGroup2},
    };
    // this->*row.member reads the pointer that buildControls stored, so this table is complete
    // only once the controls are built.
    for (const ButtonRow& row : kButtons)
        table.push_back({row.objectName, QPushButton::staticMetaObject, this->*row.member});
    return table;
}

void TForm_Start::buildControls() {
    RadioGroup1 = new platform::RadioGroup("Serial Ports", this);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup2 = new platform::RadioGroup("CAN", this);
    RadioGroup2->setObjectName("RadioGroup2");
    // Disabled, so the CAN group only shows whether probeCanAdapter found an adapter and offers
    // nothing to select.
    RadioGroup2->setEnabled(false);

    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup1, 2);
    groups->addWidget(RadioGroup2, 1);
    auto* buttons = new QHBoxLayout;
    for (const ButtonRow& row : kButtons) {
        auto* b = new QPushButton(row.caption, this);
        b->setObjectName(row.objectName);
        connect(b, &QPushButton::clicked, this,
                [this, handler = row.handler] { (this->*handler)(); });
        buttons->addWidget(b);
        this->*row.member = b;
    }
    // OK is the default button, so Enter in the dialog confirms the selected port.
    BitBtn1->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // A fixed frame, as for any dialog, that follows what the groups list;
    // the strut keeps it as wide as the longest search result needs.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const QMargins margins = layout->contentsMargins();
    // On a vertical layout a strut sets the minimum width, and the margins are subtracted so the
    // whole frame comes to 460 pixels; with 9-pixel margins, for example, the strut is 442.
    layout->addStrut(kDialogWidth - margins.left() - margins.right());

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this,
            [this] { context_.dialogs.showHelp(context_.helpPath, kContextHelpTopic); });
}

void TForm_Start::showEvent(QShowEvent* event) {
    // Both lists are rebuilt before the dialog appears, so the offer matches the ports present at
    // this show, not at an earlier one.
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
    // Every slot starts as absent or -1, so any port number or row that no probe fills stays
    // unmapped.
    portExists_.fill(false);
    listPositionOfPort_.fill(-1);
    portOfListPosition_.fill(-1);
    for (int n = 0; n <= ComPorts::kHighestPortNumber; ++n) {
        if (!ports_.ProbeComPort(n)) continue;
        // Rows are numbered in probe order. If only ports 1 and 4 answer, port 1 becomes row 0 and
        // port 4 row 1, giving listPositionOfPort_[4] = 1 and portOfListPosition_[1] = 4.
        const int position = RadioGroup1->count();
        RadioGroup1->addItem(QString::fromStdString(ComPorts::portName(n)));
        portExists_[n] = true;
        listPositionOfPort_[n] = position;
        portOfListPosition_[position] = n;
    }
}

void TForm_Start::probeCanAdapter() {
    const CanProbe probe = torvex::probeCanAdapter(context_.can);
    if (probe.present) RadioGroup2->addItem(kCanEntry);
    // The tooltip carries the probe's reason only when no adapter is present, and is emptied when
    // one is found.
    RadioGroup2->setToolTip(probe.present ? QString() : QString::fromStdString(probe.reason));
}

void TForm_Start::Button2Click() {
    for (int n = 0; n <= ComPorts::kHighestPortNumber; ++n) {
        // Only ports listed at show time are opened, and the row text is replaced, so a second
        // search overwrites the first one's results.
        if (!portExists_[n]) continue;
        RadioGroup1->setItemText(listPositionOfPort_[n],
                                 QString::fromStdString(probeTorqueMeter(n)));
    }
}

std::string TForm_Start::probeTorqueMeter(int n) {
    const std::string name = ComPorts::portName(n);
    // The COM set-up's PortNumber is left at the last port probed; OK overwrites it with the
    // chosen port.
    comSetup_.PortNumber = n;
    PortHandle port = ports_.OpenComPort(n, comSetup_.LineSettings, comSetup_.RecvBufferSize,
                                         comSetup_.XmitBufferSize);
    // A port that will not open is reported as busy and nothing is sent to it.
    if (!port) return name + "  busy";
    // The exchange's clock is StartTick, which this dialog's own timer advances.
    ParameterExchange exchange(context_.runtime, [this] { return StartTick; });
    const auto result = exchange.run(*port, readRequest(kSerialNumberCode));
    // The port is closed before the reply is judged, whether or not a reply came.
    ports_.CloseComPort(port);
    // A reply counts only when it answers code 110. Any other reply, or none, gives "N.C.".
    if (result.reply && result.reply->code == kSerialNumberCode)
        return name + "  Torquemeter Serial No. " +
               platform::formatFixed(result.reply->value, 0, 6);
    return name + "  N.C.";
}

void TForm_Start::BitBtn1Click() {
    const int position = RadioGroup1->itemIndex();
    // itemIndex is below zero when nothing is selected; the table check also turns away a row that
    // has no port behind it.
    if (position < 0 || position >= kTableSize || portOfListPosition_[position] < 0) {
        context_.dialogs.showMessage(" Please select a torquemeter");
        return;
    }
    comSetup_.PortNumber = portOfListPosition_[position];
    connection_.InterfaceMode = kInterfaceSerial;
    // accept does not pass through reject, so FormClose does not run and the serial mode stays
    // set.
    accept();
}

void TForm_Start::Button1Click() {
    connection_.InterfaceMode = kInterfaceOffline;
    // The mode is set before reject, so it is already offline when the modal loop returns.
    reject();
}

void TForm_Start::Button3Click() {
    context_.dialogs.showHelp(context_.helpPath, kHelpTopic);
}

void TForm_Start::FormClose() {
    // Closed without "OK": no connection.
    if (result() != QDialog::Accepted) connection_.InterfaceMode = kInterfaceOffline;
}

void TForm_Start::closeEvent(QCloseEvent* event) {
    // QDialog's close handling may itself call reject, so FormClose can run twice. It only ever
    // sets offline, so a repeat changes nothing.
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
