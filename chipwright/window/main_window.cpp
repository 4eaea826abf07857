/*
 * Builds the programmer's main window and wires its collaborators in dependency order: unattended
 * dialogs that log through the window, a serial port from the context, a Link over that port, the
 * boot-ROM engine over the link, and a Sequencer over both. Each collaborator reports back through
 * lambdas that capture this. The constructor then creates the loader and a timer, builds the
 * widget tree and binds the controls, and only then runs FormCreate. Log sends every line to both
 * the memo and standard output, while SetStatus and SetProgress feed the status bar and progress
 * bar that BuildFrame creates. start shows the window before it calls FormActivate, and closing
 * runs FormClose before the base class handles the event.
 */
#include "main_window.h"

#include "chipwright/core/device_table.h"
#include "chipwright/core/text_utils.h"
#include "widget_helpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iostream>

namespace chipwright {

namespace {
// Widths of the two status bar panels.
constexpr int kPanel0Width = 300;
// Panel 1 gets only a minimum width because it takes the status bar's remaining stretch.
constexpr int kPanel1Width = 50;
}  // namespace

TForm1::TForm1(AppContext context) : context_(std::move(context)) {
    setObjectName("Form1");
    setWindowTitle(kCaption);
    dialogs_ = std::make_unique<platform::UnattendedDialogs>(
        context_.dialogs, [this](const std::string& line) { Log(line); });
    // The unattended mode is chosen from the command-line arguments before FormCreate, which runs
    // last, can raise any dialog.
    dialogs_->setUnattended(WantsUnattendedRun(context_.arguments));
    port_ = context_.serial.createPort();
    // Link is given *port_. Because port_ is declared before link_ and members are destroyed in
    // reverse order, link_ is torn down before the port. The last lambda asks the serial service
    // whether port number n exists.
    link_ = std::make_unique<Link>(
        *port_, context_.runtime, [this](const std::string& line) { Log(line); },
        [this](int n) { return context_.serial.exists(n); });
    engine_ = std::make_unique<BootRomEngine>(*link_);
    engine_->setProgress([this](int percent) { SetProgress(percent); });
    sequencer_ =
        std::make_unique<Sequencer>(*link_, *engine_, [this](const SequencerEvent& e) { Show(e); });
    sequencer_->setPortDescriber(context_.describePort);
    CreateLoader();
    timer2_ = context_.runtime.createTimer(1000, false);
    timer2_->onTimer = [this] { Timer2Timer(); };
    // engine_ must already exist here, because building the External Flash page installs the
    // bus-register writer on it.
    BuildFrame();
    // Every control the handlers use, found once: a missing one is a build error of the window.
    if (const platform::Status bound = BindControls(*this, ui_); !bound)
        qFatal("%s", bound.reason().c_str());
    // FormCreate runs only after BindControls has succeeded, so every ui_ pointer is set by the
    // time it runs.
    FormCreate();
}

TForm1::~TForm1() {
    // trace_ is declared after link_, so it is destroyed first. Clearing the link's sink before
    // stopping the trace means nothing is routed into trace_ once it has stopped.
    link_->setTraceSink({});
    trace_.stop();
}

void TForm1::BuildFrame() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(BuildTopPanel());

    pages_ = new QTabWidget(central);
    pages_->setObjectName("PageControl1");
    // Tabs are added in the order of the Page enum, so index kPageFlash (3) is Flash_Functions.
    // Inserting a tab anywhere else shifts every index the handlers use.
    pages_->addTab(BuildAutomaticPage(), "Automatic");
    pages_->addTab(BuildExternalFlashPage(), "External Flash");
    pages_->addTab(BuildBootRomPage(), "BootROM_Functions");
    pages_->addTab(BuildFlashPage(), "Flash_Functions");
    pages_->addTab(BuildOptionsPage(), "Options");
    pages_->addTab(BuildSignalsPage(), "Signals");
    layout->addWidget(pages_);

    memo_ = new QPlainTextEdit(central);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);
    // Stretch factor 1 gives the log any spare vertical space.
    layout->addWidget(memo_, 1);

    progress_ = new QProgressBar(central);
    progress_->setObjectName("ProgressBar1");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    setCentralWidget(central);

    panel0_ = NewLabel(this, "StatusPanel0", {});
    panel0_->setFixedWidth(kPanel0Width);
    panel1_ = NewLabel(this, "StatusPanel1", {});
    panel1_->setMinimumWidth(kPanel1Width);
    statusBar()->addWidget(panel0_);
    statusBar()->addWidget(panel1_, 1);
}

QWidget* TForm1::BuildTopPanel() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);

    grid->addWidget(new QLabel("Device Type : ", panel), 0, 0);
    auto* devices = new QComboBox(panel);
    devices->setObjectName("DeviceType");
    for (const std::string& text : DeviceListTexts())
        devices->addItem(QString::fromStdString(text));
    // The position is dereferenced without a check, so code 0 must be present in the device list.
    devices->setCurrentIndex(*CodeToListPosition(0));  // "Board TK" in the design
    // activated fires only on a user's choice, so the programmatic selection above does not call
    // DeviceTypeChange.
    connect(devices, &QComboBox::activated, this, [this] { DeviceTypeChange(); });
    grid->addWidget(devices, 0, 1);

    grid->addWidget(new QLabel("COM-Port : ", panel), 0, 2);
    grid->addWidget(NewEdit(panel, "ComPortEdit", "1", 40), 0, 3);
    grid->addWidget(new QLabel("Attempts : ", panel), 0, 4);
    grid->addWidget(NewEdit(panel, "AttemptsEdit", "30", 40), 0, 5);

    grid->addWidget(new QLabel("Prog Baudrate", panel), 1, 0);
    auto* rates = new QComboBox(panel);
    rates->setObjectName("Baudrate");
    connect(rates, &QComboBox::activated, this, [this] { BaudrateChange(); });
    grid->addWidget(rates, 1, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* connectButton = NewButton(panel, "ConnectButton", "Connect");
    QPushButton* disconnectButton = NewButton(panel, "DisconnectButton", "Disconnect");
    QPushButton* abortButton = NewButton(panel, "AbortBtn", "Abort");
    QPushButton* quitButton = NewButton(panel, "QuitButton", "Quit");
    // Disconnect and Abort start disabled; BeginOperation and EndOperation switch Abort on and off
    // around each boot-ROM operation.
    disconnectButton->setEnabled(false);
    abortButton->setEnabled(false);
    connect(connectButton, &QPushButton::clicked, this, [this] { ConnectButtonClick(); });
    connect(disconnectButton, &QPushButton::clicked, this, [this] { DisconnectButtonClick(); });
    connect(abortButton, &QPushButton::clicked, this, [this] { AbortBtnClick(); });
    connect(quitButton, &QPushButton::clicked, this, [this] { QuitButtonClick(); });
    for (QPushButton* b : {connectButton, disconnectButton, abortButton, quitButton})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 2, 1, 4);
    return panel;
}

void TForm1::start() {
    show();
    FormActivate();
}

void TForm1::Log(const std::string& line) {
    memo_->appendPlainText(QString::fromStdString(line));
    // An unattended run is followed by its calling script on standard output.
    std::cout << line << std::endl;
}

void TForm1::SetStatus(int panel, const std::string& text) {
    (panel == 0 ? panel0_ : panel1_)->setText(QString::fromStdString(text));
}

void TForm1::SetProgress(int percent) {
    // Values are clamped to the bar's 0..100 range: 120 shows as 100, and -5 shows as 0.
    progress_->setValue(std::clamp(percent, 0, 100));
}

void TForm1::AbortBtnClick() {
    // This only sets a request on the link; the running operation has to notice it and stop.
    link_->requestAbort();
}

std::string TForm1::settingsPath() const {
    return context_.settingsDir + "/" + kSettingsFileName;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // FormClose runs first, then the base handler, which accepts the close.
    FormClose();
    QMainWindow::closeEvent(event);
}

}  // namespace chipwright
