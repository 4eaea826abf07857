/*
 * Builds and runs the main window: the menu bar and pop-ups, the parameter panels, hidden debug
 * mirrors and a status bar. Construction creates the helpers that write, read, poll and monitor
 * parameters over the shared connection. It then builds the widgets, binds menu items to handlers
 * and panel widgets to the monitor's fields, registers as a connection observer and hands the
 * connection's Timer1 to the screen reader. setWindows later links the other windows' widgets in.
 * FormShow runs the start dialog and, unless offline, sends the start byte and reads every
 * parameter.
 */
#include "main_window.h"

#include "menu_table.h"
#include "platform/gui/instruments.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "small_windows.h"
#include "torvexconfig/candata/can_graph_window.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/monitor/diagnosis_window.h"
#include "torvexconfig/monitor/digital_display_window.h"
#include "torvexconfig/monitor/monitor_binding.h"
#include "torvexconfig/monitor/serial_graph_window.h"
#include "torvexconfig/monitor/status_window.h"
#include "torvexconfig/parameters/form_binding.h"
#include "torvexconfig/parameters/parameter_panels.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace torvex {

namespace {
// After "*" the stator needs this long before it takes requests.
constexpr int kStartByteSettleMs = 250;
// Context help topic of this window.
constexpr const char* kHelpTopic = "3";
// Room between the window's edge and its panels: the widest panel fits the
// window's width.
constexpr int kEdgeMargin = 8;
constexpr const char* kLoadCaption = "Load Parameter";
constexpr const char* kSaveCaption = "Save Parameter";
constexpr const char* kConfirmCaption = "Confirm";

// The frame's own menu handlers; other items stay disabled until their
// window sets a handler.
struct MenuHandlerRow {
    QAction* MainMenu::*item;
    void (TForm1::*handler)();
};
const MenuHandlerRow kMenuHandlers[] = {
    {&MainMenu::PrintSetup1, &TForm1::PrintSetup1Click},
    {&MainMenu::Print1, &TForm1::Print1Click},
    {&MainMenu::Quit1, &TForm1::Quit1Click},
    {&MainMenu::Open1, &TForm1::Open1Click},
    {&MainMenu::Close1, &TForm1::Close1Click},
    {&MainMenu::Options1, &TForm1::Options1Click},
    {&MainMenu::About1, &TForm1::About1Click},
    {&MainMenu::Help1, &TForm1::Help1Click},
    {&MainMenu::Open2, &TForm1::Open2Click},
    {&MainMenu::Close2, &TForm1::Close2Click},
    {&MainMenu::Option1, &TForm1::Option1Click},
    {&MainMenu::LoadConfigurationOKV1, &TForm1::LoadConfigurationOKV1Click},
    {&MainMenu::SendAll1, &TForm1::SendAll1Click},
    {&MainMenu::SaveParameter1, &TForm1::SaveParameter1Click},
    {&MainMenu::LoadParameter1, &TForm1::LoadParameter1Click},
    {&MainMenu::Serial1, &TForm1::Serial1Click},
    {&MainMenu::CAN2, &TForm1::CAN2Click},
    {&MainMenu::Diagnostics1, &TForm1::Diagnostics1Click},
    {&MainMenu::ReadParameter1, &TForm1::ReadParameter1Click},
};

// Live displays of the "Measurement" and temperature panels, by name.
struct LiveDisplayRow {
    const char* name;
    ValueControl MonitorForm::*control;
};
// Each name must be a LiveDisplay among the panels' controls; otherwise bindMonitor stops the
// program.
const LiveDisplayRow kLiveDisplays[] = {
    {"iAnalogOutput1", &MonitorForm::iAnalogOutput1},
    {"iAnalogOutput8", &MonitorForm::iAnalogOutput8},
    {"iAnalogOutput2", &MonitorForm::iAnalogOutput2},
    {"iAnalogOutput4", &MonitorForm::iAnalogOutput4},
    {"iAnalogOutput5", &MonitorForm::iAnalogOutput5},
    {"iAnalogOutput6", &MonitorForm::iAnalogOutput6},
    {"iAnalogOutput7", &MonitorForm::iAnalogOutput7},
    {"iAnalogOutput3", &MonitorForm::iAnalogOutput3},
};

// Limit edits coloured red while their alarm is on.
struct AlarmFieldRow {
    const char* name;
    FlagControl MonitorForm::*control;
};
const AlarmFieldRow kAlarmFields[] = {
    {"E_AlarmMax1", &MonitorForm::E_AlarmMax1}, {"E_AlarmMax2", &MonitorForm::E_AlarmMax2},
    {"E_AlarmMin1", &MonitorForm::E_AlarmMin1}, {"E_AlarmMin2", &MonitorForm::E_AlarmMin2},
    {"Edit38", &MonitorForm::Edit38},           {"Edit37", &MonitorForm::Edit37},
};

// Widgets of the torque panel that carry the torque popup menu.
constexpr const char* kTorquePopupTargets[] = {"lbl_torque1", "iAnalogOutput1", "Label43",
                                               "iAnalogOutput8", "iAnalogOutput9"};

// Menu items the parameters show or hide (the version gates).
struct MenuStateRow {
    QAction* MainMenu::*item;
    FormControl ParameterForm::*control;
};
// Each listed item is shown or hidden by its ParameterForm control through menuBinding_.
const MenuStateRow kMenuStates[] = {
    {&MainMenu::Diagnostics1, &ParameterForm::Diagnostics1},
    {&MainMenu::SpecialRZFunction1, &ParameterForm::SpecialRZFunction1},
    {&MainMenu::Simulate1, &ParameterForm::Simulate1},
};

// A file name typed without an extension gets the parameter files' one.
std::string withDefaultExtension(const std::string& path) {
    // A dot counts only when it comes after the last slash. "/data/rotor" and "/data/v1.2/rotor"
    // get the extension, while "/data/rotor.bak" comes back unchanged.
    const size_t name = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (name == std::string::npos || dot > name)) return path;
    return path + "." + ParameterFiles::kExtension;
}

}  // namespace

// Each helper in the initializer list takes the form, the connection and helpers listed before it:
// writer_ goes to readAll_, readAll_ to commands_, and both to statusMonitor_.
TForm1::TForm1(AppContext& context, StatorConnection& connection, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      connection_(connection),
      form_(),
      writer_(connection, form_, *this),
      readAll_(connection, form_, *this, writer_),
      commands_(connection, form_, *this, readAll_),
      files_(form_),
      statusMonitor_(
          std::make_unique<StatusMonitor>(connection, form_, monitor_, *this, readAll_, writer_)),
      fastPoll_(std::make_unique<FastPoll>(connection, form_, monitor_)),
      screenReader_(std::make_unique<ScreenReader>(connection, form_, terminalPicture_,
                                                   static_cast<ScreenSink&>(*this))),
      rotorRead_(connection, form_, rotorForm_, monitor_.Status1, *this) {
    setObjectName("Form1");
    DefaultConfiguration = ParameterFiles::defaultsPath();
    setWindowTitle(kCaption);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName("StatusBar1");
    statusBar()->addWidget(statusLabel_, 1);
    // The build steps depend on one another. The pop-ups and the monitor binding look widgets up
    // in Panels, which buildCentralArea makes, and bindCommands needs the pop-up items and
    // ReadParameter1.
    buildMenus();
    buildCentralArea();
    buildPopupMenu();
    bindMenuItems();
    bindMonitor();
    bindCommands();
    bindSimulateMenu();
    bindTerminalMenu();
    bindProductionMenu();
    bindUpdateMenu();
    form_.onWidthChanged = [this] { applyWidth(); };
    // Runs after every build step, because namedControls reads the members and panel controls
    // those steps set.
    requireNamedControls(*this, namedControls());
    // From here on, each get_seriell request and reply, and each watch tick, reaches this window.
    connection_.addObserver(*this);
    screenReader_->onRawText = [this](const std::string& raw) {
        // As the reply mirror: the text stops at a zero byte.
        MemoRxD->setPlainText(QString::fromLatin1(raw.c_str()));
    };
    // The connection starts and stops Timer1 along with the port, and each tick drives the screen
    // reader.
    connection_.Timer1->onTimer = [this] { screenReader_->Timer1Timer(); };
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this,
            [this] { context_.dialogs.showHelp(context_.helpPath, kHelpTopic); });
    // Installed on the application, so key releases in any widget reach eventFilter, which keeps
    // only those inside this window.
    QApplication::instance()->installEventFilter(this);
    // Runs last, once the whole window and its bindings exist.
    FormCreate();
}

TForm1::~TForm1() {
    // The connection outlives this window, so the handler and the observer entry that point here
    // are removed first.
    connection_.Timer1->onTimer = nullptr;
    connection_.removeObserver(*this);
    // The widgets let go of the form before it goes.
    form_.onWidthChanged = nullptr;
    // These bindings were made with new and are deleted here explicitly, in this order.
    delete monitorBinding_;
    delete Panels;
    delete menuBinding_;
}

void TForm1::bindMenuItems() {
    menuBinding_ = new FormBinding(this);
    for (const MenuStateRow& row : kMenuStates)
        menuBinding_->action(*(this->*row.item), form_.*row.control);
}

void TForm1::buildMenus() {
    MainMenu& m = *this;
    for (const MenuRow& row : mainMenuRows()) {
        QAction* a = nullptr;
        // A row with no menu becomes an action on the menu bar itself.
        if (!row.menu) {
            a = menuBar()->addAction(row.caption);  // a command on the bar itself
        } else {
            QMenu*& menu = m.*row.menu;
            // A menu is created the first time a row names it, taking its caption and object name
            // from its menu-bar row. Menus therefore appear on the bar in the order their first
            // items are listed.
            if (!menu) {
                for (const MenuBarRow& bar : menuBarRows())
                    if (bar.member == row.menu) {
                        menu = menuBar()->addMenu(bar.caption);
                        menu->setObjectName(bar.objectName);
                    }
            }
            a = menu->addAction(row.caption);
        }
        a->setObjectName(row.objectName);
        if (row.shortcut) a->setShortcut(QKeySequence(row.shortcut));
        a->setEnabled(false);  // until a handler is registered
        m.*row.member = a;
    }
    // The frame's own handlers are bound last, after every action exists.
    for (const MenuHandlerRow& row : kMenuHandlers)
        setMenuHandler(m.*row.item, [this, handler = row.handler] { (this->*handler)(); });
}

void TForm1::setMenuHandler(QAction* item, std::function<void()> handler) {
    // Every earlier trigger connection is dropped, so registering again replaces the handler
    // instead of adding a second one.
    QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    handled_.insert(item);
    // Enabled at once, except the range items, which also need their range to be active.
    item->setEnabled(rangeItemAllowed(item));
}

bool TForm1::rangeItemAllowed(const QAction* item) const {
    // The range items follow the active range of a dual-range torque meter.
    if (item == LowRange1) return monitor_.LowRange1.enabled();
    if (item == HighRange1) return monitor_.HighRange1.enabled();
    return true;
}

std::vector<NamedControl> TForm1::namedControls() const {
    const MainMenu& m = *this;
    std::vector<NamedControl> table;
    for (const MenuBarRow& row : menuBarRows())
        table.push_back({row.objectName, QMenu::staticMetaObject, m.*row.member});
    for (const MenuRow& row : mainMenuRows())
        table.push_back({row.objectName, QAction::staticMetaObject, m.*row.member});
    table.push_back({"Art", QLineEdit::staticMetaObject, Art});
    table.push_back({"Edit34", QLineEdit::staticMetaObject, Edit34});
    table.push_back({"iIntegerOutput1", QLabel::staticMetaObject, iIntegerOutput1});
    table.push_back({"MemoRxD", QPlainTextEdit::staticMetaObject, MemoRxD});
    table.push_back({"Status1", QLineEdit::staticMetaObject, Status1});
    table.push_back({"PopupMenu1", QMenu::staticMetaObject, PopupMenu1});
    table.push_back({"Torque0", QAction::staticMetaObject, Torque0});
    table.push_back({"TestSignal1", QAction::staticMetaObject, TestSignal1});
    table.push_back({"ShowFrequency1", QAction::staticMetaObject, ShowFrequency1});
    table.push_back({"PopupMenu2", QMenu::staticMetaObject, PopupMenu2});
    table.push_back({"ReadParameter2", QAction::staticMetaObject, ReadParameter2});
    table.push_back({"StatusBar1", QLabel::staticMetaObject, statusLabel_});
    // The panels' own controls are appended, so one check covers the whole window.
    for (const NamedControl& c : Panels->namedControls()) table.push_back(c);
    return table;
}

void TForm1::buildCentralArea() {
    auto* central = new QWidget(this);
    central->setObjectName("Panel1");
    auto* layout = new QVBoxLayout(central);
    // kEdgeMargin on all four sides, so the widest panel decides the window's width.
    layout->setContentsMargins(kEdgeMargin, kEdgeMargin, kEdgeMargin, kEdgeMargin);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Active Interface", central));
    Art = new QLineEdit(central);
    Art->setObjectName("Art");
    Art->setReadOnly(true);
    Art->setMaximumWidth(120);
    top->addWidget(Art);
    top->addStretch();
    layout->addLayout(top);

    Panels = new ParameterPanels(form_, writer_, central);
    layout->addWidget(Panels);
    layout->addStretch();

    // Debug mirrors: part of the window, never shown.
    Edit34 = new QLineEdit(central);
    Edit34->setObjectName("Edit34");
    Edit34->hide();
    iIntegerOutput1 = new QLabel(central);
    iIntegerOutput1->setObjectName("iIntegerOutput1");
    iIntegerOutput1->hide();
    MemoRxD = new QPlainTextEdit(central);
    MemoRxD->setObjectName("MemoRxD");
    MemoRxD->hide();
    Status1 = new QLineEdit(central);
    Status1->setObjectName("Status1");
    Status1->hide();

    setCentralWidget(central);
}

void TForm1::buildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Each pop-up item starts disabled; setMenuHandler enables it once a handler arrives.
    const auto item = [&](const char* name, const char* caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        a->setEnabled(false);  // until a handler is registered
        return a;
    };
    Torque0 = item("Torque0", "Set Torque = 0");
    TestSignal1 = item("TestSignal1", "Test Signal");
    ShowFrequency1 = item("ShowFrequency1", "Show Frequency");
    // Only this item is bound here. Torque0 and TestSignal1 get their handlers in bindCommands.
    setMenuHandler(ShowFrequency1, [this] { ShowFrequency1Click(); });
    // Each target widget opens the pop-up at the click point mapped to screen coordinates. A
    // missing target stops the program.
    for (const char* name : kTorquePopupTargets) {
        QWidget* target = Panels->control(name);
        if (!target) qFatal("TForm1: no torque widget %s for the popup menu", name);
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
                [this, target](const QPoint& at) { PopupMenu1->popup(target->mapToGlobal(at)); });
    }
}

void TForm1::bindMonitor() {
    monitorBinding_ = new MonitorBinding(this);
    MonitorBinding& b = *monitorBinding_;
    for (const LiveDisplayRow& row : kLiveDisplays) {
        // qobject_cast gives null both for a missing control and for one of another type, and
        // either case stops the program.
        auto* display = qobject_cast<LiveDisplay*>(Panels->control(row.name));
        if (!display) qFatal("TForm1: no live display %s", row.name);
        b.display(*display, monitor_.*row.control);
    }
    for (const AlarmFieldRow& row : kAlarmFields) {
        auto* edit = qobject_cast<QLineEdit*>(Panels->control(row.name));
        if (!edit) qFatal("TForm1: no alarm field %s", row.name);
        b.alarm(*edit, monitor_.*row.control);
    }
    b.flow(*Panels->iPipe1, monitor_.iPipe1);
    b.text(*Status1, monitor_.Status1);
    b.text(*Panels->status, monitor_.status);
    b.state(*Panels->lbl_torque1, monitor_.torque1Label);
    // An item without its handler stays disabled whatever the range.
    b.enabled(*LowRange1, monitor_.LowRange1, [this] { return handled_.count(LowRange1) > 0; });
    b.enabled(*HighRange1, monitor_.HighRange1, [this] { return handled_.count(HighRange1) > 0; });
    // The panels' two buttons are handled by the status monitor.
    connect(Panels->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Panels->Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void TForm1::setWindows(const Windows& windows) {
    windows_ = windows;
    MonitorBinding& b = *monitorBinding_;
    // Each window is optional: a null pointer leaves its widgets unbound.
    if (TForm_MS* graph = windows_.Form_MS) {
        b.display(*graph->iIntegerOutput1, monitor_.iIntegerOutput1);
        fastPoll_->setGraph(graph);
        // Closing the graph tells the fast poller, as closing the digital display does below.
        graph->onClosed = [this] { fastPoll_->graphClosed(); };
    }
    if (TForm_AnalogS* digital = windows_.Form_AnalogS) {
        ValueControl* frequencies[] = {&monitor_.Frequency1, &monitor_.Frequency2,
                                       &monitor_.Frequency3};
        // The digital display must not hold more displays than the three frequency fields listed.
        for (size_t i = 0; i < digital->iAnalogDisplay.size(); ++i)
            b.display(*digital->iAnalogDisplay[i], *frequencies[i]);
        digital->onClosed = [this] { fastPoll_->digitalDisplayClosed(); };
    }
    if (TForm_diagnose* d = windows_.Form_diagnose) {
        DiagnosisForm& f = monitor_.diagnosis;
        b.bar(*d->iLedBar1, f.iLedBar1);
        b.bar(*d->iLedBar2, f.iLedBar2);
        // The diagnosis window must not hold more analog displays, round LEDs or hidden outputs
        // than the five, three and three fields listed.
        ValueControl* displays[] = {&f.Display1, &f.Display2, &f.Display3, &f.Display4,
                                    &f.Display5};
        for (size_t i = 0; i < d->iAnalogDisplay.size(); ++i)
            b.display(*d->iAnalogDisplay[i], *displays[i]);
        b.thermometer(*d->iThermometer1, f.iThermometer1);
        FlagControl* leds[] = {&f.AlarmTorque, &f.AlarmSpeed, &f.AlarmIR};
        for (size_t i = 0; i < d->iLedRound.size(); ++i) b.led(*d->iLedRound[i], *leds[i]);
        ValueControl* outputs[] = {&f.HiddenOutput1, &f.HiddenOutput2, &f.HiddenOutput3};
        for (size_t i = 0; i < d->iAnalogOutput.size(); ++i)
            b.display(*d->iAnalogOutput[i], *outputs[i]);
        // Which parts show follows the stator's hardware and version.
        b.state(*d->voltages, form_.diagnoseVoltages);
        b.state(*d->iLedBar2->parentWidget(), form_.diagnoseRange2);
        // A double-clicked alarm LED is passed on by its index.
        d->onLedDoubleClick = [this](int led) { statusMonitor_->alarmLedDoubleClick(led); };
        d->onClosed = [this] { statusMonitor_->diagnosisClosed(); };
    }
    bindRotorWindow();
}

void TForm1::CAN2Click() {
    TForm_CANDATA* can = windows_.Form_CANDATA;
    if (!can) return;
    // Shown without blocking, brought to the front and given focus.
    can->show();
    can->raise();
    can->activateWindow();
}

void TForm1::Serial1Click() {
    // Polling is set up before the graph window appears.
    fastPoll_->Serial1Click();
    if (windows_.Form_MS) windows_.Form_MS->showOver(*this);
}

void TForm1::ShowFrequency1Click() {
    fastPoll_->ShowFrequency1Click();
    if (windows_.Form_AnalogS) {
        windows_.Form_AnalogS->showOver(*this);
    }
}

void TForm1::Diagnostics1Click() {
    statusMonitor_->Diagnostics1Click();
    // The status monitor is told first; execModal then blocks until the diagnosis window closes.
    if (windows_.Form_diagnose) context_.dialogs.execModal(*windows_.Form_diagnose);
}

void TForm1::Button2Click() {
    statusMonitor_->Button2Click();
}

void TForm1::Button3Click() {
    statusMonitor_->Button3Click();
}

void TForm1::showLoadWindow() {
    if (windows_.Form_load) windows_.Form_load->show();
}

void TForm1::restoreCursor() {
    setBusy(false);
}

void TForm1::closeProgressWindow() {
    if (windows_.FortschrittAnzeige) windows_.FortschrittAnzeige->close();
}

void TForm1::showStatusList(const std::vector<std::string>& lines) {
    if (!windows_.Form_Status) return;
    windows_.Form_Status->setLines(lines);
    windows_.Form_Status->show();
    windows_.Form_Status->raise();
}

bool TForm1::askYesNo(const std::string& caption, const std::string& text) {
    // Yes gives true; No, or any other way out of the box, gives false.
    return context_.dialogs.messageBox(
               caption, text, {platform::DialogButton::Yes, platform::DialogButton::No},
               platform::MessageIcon::Question) == platform::DialogButton::Yes;
}

void TForm1::FormCreate() {
    HelpFile = context_.helpPath;
    // The connection returns to its reset state each time a main window is created.
    connection_.reset();
    unlockServiceAtStart();
    form_.restoreCanContents();
    form_.setWidths(ParameterForm::kStartWidth, ParameterForm::kStartPanelWidth);
    applyWidth();
    // The width follows the form, and the height is fitted to the content.
    resize(width(), sizeHint().height());
}

void TForm1::applyWidth() {
    Panels->applyWidths();
    // The window is held to the form's width: it cannot be widened past it, and it is resized to
    // it whenever that width changes.
    setMaximumWidth(form_.windowWidth);
    resize(form_.windowWidth, height());
}

void TForm1::requestSent(const std::string& text, int counter) {
    Edit34->setText(QString::fromStdString(text));
    iIntegerOutput1->setText(QString::number(counter));
}

void TForm1::replyReceived(const std::string& raw) {
    MemoRxD->setPlainText(QString::fromLatin1(raw));
}

void TForm1::graphPoint(int channel, platform::Runtime::WallClock at, double value) {
    // Points are dropped when no graph window was supplied.
    if (windows_.Form_MS) windows_.Form_MS->addPoint(channel, at, value);
}

void TForm1::canState(const std::string& text) {
    // The CAN state goes into the monitor's status field, which bindMonitor ties to the panels'
    // status widget.
    monitor_.status.setText(text);
}

void TForm1::rotorField(RotorField field, const std::string& text) {
    rotorScreen_.set(field, text);
}

void TForm1::rotorResult(int flag) {
    rotorScreen_.result = flag;
}

void TForm1::FormShow() {
    StatorConnection& c = connection_;
    // The watch tick restarts at zero for the start-up sequence.
    c.WatchTick = 0;
    // Blocks until the start dialog has set InterfaceMode. setWindows must have supplied
    // Form_Start and Form_load before this runs.
    context_.dialogs.execModal(*windows_.Form_Start);
    if (c.InterfaceMode == kInterfaceSerial) {
        Art->setText("Serial");
        windows_.Form_load->show();
        Open1Click();
    }
    // PollStep is set to 1 in every mode, offline included.
    c.PollStep = 1;
    if (c.InterfaceMode == kInterfaceOffline) return;
    // The start byte is written only when the port is open and has a handle.
    if (c.ComOpen && c.ComHandle) c.ComHandle->write("*");
    // The 250 ms wait runs even when no start byte was written.
    context_.runtime.sleep(kStartByteSettleMs);
    // Then every parameter is read, as the configuration load also does.
    readAll_.Button1Click();
}

void TForm1::watchTicked() {
    // Each watch tick rewrites the status bar with the held text, so any other text set in between
    // lasts at most one 100 ms tick.
    setStatusText(heldStatus_);
    TFortschrittAnzeige* progress = windows_.FortschrittAnzeige;
    // The bar advances by one each tick while it is visible, so three seconds add 30 steps.
    if (progress && progress->isVisible() && progress->ProgressBar1->isVisible())
        progress->ProgressBar1->setValue(++connection_.ProgressTicks);
}

void TForm1::FormClose() {
    // closed_ makes the shut-down run once, however many times closeEvent and the application's
    // destructor call this.
    if (closed_) return;
    closed_ = true;
    context_.can.close();
    connection_.closeAll();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
    // Called after the base handler, so the application's quit follows the close.
    if (onClosed) onClosed();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only key releases inside this window count, and the event is never consumed.
        if (widget && widget->window() == this) FormKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormKeyUp(int key) {
    // Enter leaves the edit being typed into, so its exit handler runs.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) setFocus();
}

void TForm1::Quit1Click() {
    // close goes through closeEvent, so quitting from the menu shuts CAN and the ports and ends
    // the program.
    close();
}

void TForm1::About1Click() {
    context_.dialogs.execModal(*windows_.Form_info);
}

void TForm1::PrintSetup1Click() {
    context_.dialogs.printerSetup();
}

void TForm1::Print1Click() {
    context_.dialogs.printWidget(*this);
}

void TForm1::Help1Click() {
    context_.dialogs.showHelp(context_.helpPath, "contents");
}

void TForm1::LoadConfigurationOKV1Click() {
    if (windows_.Form_load) windows_.Form_load->show();
    readAll_.Button1Click();
    // A read that ended with a response error keeps the held status text on the bar.
    if (!connection_.ResponseError) heldStatus_.clear();
}

void TForm1::SendAll1Click() {
    writer_.SendAll1Click();
    heldStatus_.clear();
}

void TForm1::SaveParameter1Click() {
    const auto chosen = context_.dialogs.saveFileName(kSaveCaption, kParameterFilter, "");
    if (!chosen) return;
    const auto saved =
        files_.save(withDefaultExtension(*chosen), DefaultConfiguration, connection_.HardwareCode);
    if (!saved) context_.dialogs.showMessage(saved.reason());
}

void TForm1::LoadParameter1Click() {
    if (const auto chosen = context_.dialogs.openFileName(kLoadCaption, "", "")) {
        Panels->RatedTorque1->setFocus();
        // A name typed without its extension means the parameter file.
        const std::string path =
            platform::fileExists(*chosen) ? *chosen : withDefaultExtension(*chosen);
        const auto loaded = files_.load(path);
        if (!loaded) context_.dialogs.showMessage(loaded.reason());
    }
    // From here on the panels are marked as not current, whether or not a file was chosen or
    // loaded, until the user confirms sending.
    heldStatus_ = ParameterFiles::kNotActual;
    setStatusText(heldStatus_);
    const auto answer = context_.dialogs.messageBox(
        kConfirmCaption, ParameterFiles::kWriteQuestion,
        {platform::DialogButton::Yes, platform::DialogButton::No}, platform::MessageIcon::Question);
    if (answer != platform::DialogButton::Yes) return;
    // SendAll1Click clears the held text, and the label is blanked at once rather than at the next
    // tick.
    SendAll1Click();
    setStatusText(QString());
}

void TForm1::showMessage(const std::string& text) {
    context_.dialogs.showMessage(text);
}

void TForm1::closeLoadWindow() {
    if (windows_.Form_load) windows_.Form_load->close();
}

void TForm1::setBusy(bool busy) {
    // Qt stacks override cursors, so this guard keeps each set matched by exactly one restore.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString TForm1::statusText() const {
    return statusLabel_->text();
}

void TForm1::setStatusText(const QString& text) {
    statusLabel_->setText(text);
}

void TForm1::beepStatus(const QString& text) {
    context_.dialogs.beep();
    // The text lasts until the next watch tick puts the held status back.
    setStatusText(text);
}

}  // namespace torvex
