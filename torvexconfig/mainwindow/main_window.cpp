#include "main_window.h"

#include "menu_table.h"
#include "platform/runtime.h"
#include "small_windows.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/link/start_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace torvex {

namespace {
// Timer periods of the main window.
constexpr int kTimer1Ms = 50;        // screen reader
constexpr int kWatchtimerMs = 100;   // the tick every time-out counts in
constexpr int kTimerMessenMs = 50;   // fast live values for the graph
constexpr int kTimerStatusMs = 200;  // status word rotation
// After "*" the stator needs this long before it takes requests.
constexpr int kStartByteSettleMs = 250;
// The readings rate is taken once a second.
constexpr int kTicksPerSecond = 10;
// Context help topic of this window.
constexpr const char* kHelpTopic = "3";
}  // namespace

TForm1::TForm1(AppContext& context, QWidget* parent) : QMainWindow(parent), context_(context) {
    setObjectName("Form1");
    setWindowTitle(kCaption);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName("StatusBar1");
    statusBar()->addWidget(statusLabel_, 1);
    buildMenus();
    buildCentralArea();
    buildTimers();
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this,
            [this] { context_.dialogs.showHelp(context_.helpPath, kHelpTopic); });
    QApplication::instance()->installEventFilter(this);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::buildMenus() {
    for (const MenuRow& row : mainMenuRows()) {
        QMenu*& menu = menus_[row.menu];
        if (!row.caption) {
            // A top-level command without items.
            QAction* a = menuBar()->addAction(row.menu);
            a->setObjectName(row.objectName);
            a->setEnabled(false);
            actions_[row.objectName] = a;
            continue;
        }
        if (!menu) {
            menu = menuBar()->addMenu(row.menu);
            menu->setObjectName(QString(row.menu).remove('&').remove('-'));
        }
        QAction* a = menu->addAction(row.caption);
        a->setObjectName(row.objectName);
        if (row.shortcut) a->setShortcut(QKeySequence(row.shortcut));
        a->setEnabled(false);  // until a handler is registered
        actions_[row.objectName] = a;
    }
    setMenuHandler("PrintSetup1", [this] { PrintSetup1Click(); });
    setMenuHandler("Print1", [this] { Print1Click(); });
    setMenuHandler("Quit1", [this] { Quit1Click(); });
    setMenuHandler("Open1", [this] { Open1Click(); });
    setMenuHandler("Close1", [this] { Close1Click(); });
    setMenuHandler("Options1", [this] { Options1Click(); });
    setMenuHandler("About1", [this] { About1Click(); });
    setMenuHandler("Help1", [this] { Help1Click(); });
    setMenuHandler("Open2", [this] { Open2Click(); });
    setMenuHandler("Close2", [this] { Close2Click(); });
    setMenuHandler("Option1", [this] { Option1Click(); });
}

void TForm1::setMenuHandler(const std::string& objectName, std::function<void()> handler) {
    QAction* a = action(objectName);
    if (!a) return;
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    a->setEnabled(true);
}

QAction* TForm1::action(const std::string& objectName) const {
    auto it = actions_.find(objectName);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TForm1::menu(const std::string& caption) const {
    auto it = menus_.find(caption);
    return it == menus_.end() ? nullptr : it->second;
}

void TForm1::buildCentralArea() {
    auto* central = new QWidget(this);
    central->setObjectName("Panel1");
    auto* layout = new QVBoxLayout(central);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Active Interface", central));
    Art = new QLineEdit(central);
    Art->setObjectName("Art");
    Art->setReadOnly(true);
    Art->setMaximumWidth(120);
    top->addWidget(Art);
    top->addStretch();
    layout->addLayout(top);

    auto* canPanel = new QGroupBox("Send / Receive", central);
    canPanel->setObjectName("Panel5");
    canPanel->setFixedWidth(1100);
    auto* grid = new QGridLayout(canPanel);
    buildCanTable(canPanel, grid);
    layout->addWidget(canPanel);
    layout->addStretch();

    // Flags and debug mirrors: part of the window, never shown.
    auto hiddenCheck = [central](const char* name) {
        auto* c = new QCheckBox(name, central);
        c->setObjectName(name);
        c->hide();
        return c;
    };
    Display1 = hiddenCheck("Display1");
    Display3 = hiddenCheck("Display3");
    Display4 = hiddenCheck("Display4");
    Edit34 = new QLineEdit(central);
    Edit34->setObjectName("Edit34");
    Edit34->hide();
    iIntegerOutput1 = new QLabel(central);
    iIntegerOutput1->setObjectName("iIntegerOutput1");
    iIntegerOutput1->hide();
    MemoRxD = new QPlainTextEdit(central);
    MemoRxD->setObjectName("MemoRxD");
    MemoRxD->hide();

    setCentralWidget(central);
}

void TForm1::buildCanTable(QWidget* parent, QGridLayout* grid) {
    // What the eleven CAN messages of the stator carry, bytes 7..4 and 3..0.
    static const char* const kContents[11][2] = {
        {"Torque 1 Filter A", "Speed B"},
        {"Torque 1 Filter B", "Speed B"},
        {"Torque 2 Filter A", "Speed B"},
        {"Torque 2 Filter B", "Speed B"},
        {"Torque 1 Filter A", "Torque 2 Filter A"},
        {"Torque 1 Filter B", "Torque 2 Filter B"},
        {"Torque 1 Filter A", "Speed A"},
        {"Torque 1 Filter B", "Speed A"},
        {"0x0000", "Alarm"},
        {"Torque Min/Max", "Speed Min/Max"},
        {"Temperature", "Status"},
    };
    grid->addWidget(new QLabel("Message", parent), 0, 0);
    grid->addWidget(new QLabel("Byte 7 ... Byte 4", parent), 0, 1);
    grid->addWidget(new QLabel("Byte3 ... Byte 0", parent), 0, 2);
    for (int row = 0; row < 11; ++row) {
        grid->addWidget(new QLabel(QString::number(row + 1), parent), row + 1, 0);
        for (int column = 0; column < 2; ++column) {
            auto* edit = new QLineEdit(kContents[row][column], parent);
            edit->setObjectName(QString("Edit%1").arg(12 + column * 11 + row));
            edit->setReadOnly(true);
            edit->setEnabled(true);
            grid->addWidget(edit, row + 1, column + 1);
        }
    }
}

void TForm1::buildTimers() {
    platform::Runtime& rt = context_.runtime;
    Timer1 = rt.createTimer(kTimer1Ms, true);
    Watchtimer = rt.createTimer(kWatchtimerMs, true);
    Watchtimer->onTimer = [this] { WatchtimerTimer(); };
    TimerMessen = rt.createTimer(kTimerMessenMs, false);
    Timer_status = rt.createTimer(kTimerStatusMs, false);
}

void TForm1::FormCreate() {
    HelpFile = context_.helpPath;
    Timer_status->stop();
    ComHandle.reset();
    ComOpen = false;
    AwaitStatusAfterCommand = false;
    StatusSeen = false;
    ResponseError = false;
    ReadRotorMode = false;
    RangeState = 0;
    if (QMenu* comTest = menu(kComTestMenu))
        comTest->menuAction()->setVisible(!context_.arguments.empty());
    HardwareCode = kDefaultHardwareCode;
    resize(kMaxWidth, 700);
    setMaximumWidth(kMaxWidth);
}

int TForm1::interfaceMode() const {
    return windows_.Form_Start ? windows_.Form_Start->InterfaceMode : 0;
}

void TForm1::get_seriell(const std::string& request, double& value, int& code) {
    if (interfaceMode() != kInterfaceSerial || !ComOpen || !ComHandle) return;
    ++RequestCounter;
    Edit34->setText(QString::fromStdString(request));
    iIntegerOutput1->setText(QString::number(RequestCounter));
    Timer1->stop();
    TimerMessen->stop();
    Timer_status->stop();

    ParameterExchange exchange(context_.runtime, [this] { return WatchTick; });
    const auto result = exchange.run(*ComHandle, request);
    if (!result.raw.empty() || result.reply) MemoRxD->setPlainText(QString::fromLatin1(result.raw));
    if (result.reply) {
        code = result.reply->code;
        value = result.reply->value;
    }
    Timer_status->start();
}

void TForm1::FormShow() {
    WatchTick = 0;
    context_.dialogs.execModal(*windows_.Form_Start);
    const int mode = interfaceMode();
    if (mode == kInterfaceSerial) {
        Art->setText("Serial");
        windows_.Form_load->show();
        Open1Click();
    }
    PollStep = 1;
    if (mode == kInterfaceOffline) return;
    if (ComOpen && ComHandle) ComHandle->write("*");
    context_.runtime.sleep(kStartByteSettleMs);
}

void TForm1::WatchtimerTimer() {
    ++WatchTick;
    setStatusText(QString());
    TFortschrittAnzeige* progress = windows_.FortschrittAnzeige;
    if (progress && progress->isVisible() && progress->ProgressBar1->isVisible())
        progress->ProgressBar1->setValue(++ProgressTicks);
    if (WatchTick % kTicksPerSecond == 0) {
        ReadingsPerSecond = ReadingsCount;
        ReadingsCount = 0;
    }
}

void TForm1::FormClose() {
    if (closed_) return;
    closed_ = true;
    context_.can.close();
    ComPorts ports(context_.serial);
    if (ComOpen) ports.CloseComPort(ComHandle);
    if (ComOpen2) ports.CloseComPort(ComHandle2);
    ComOpen = ComOpen2 = false;
    Timer1->stop();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) FormKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormKeyUp(int key) {
    // Enter leaves the edit being typed into, so its exit handler runs.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) setFocus();
}

void TForm1::Quit1Click() {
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

QString TForm1::statusText() const {
    return statusLabel_->text();
}

void TForm1::setStatusText(const QString& text) {
    statusLabel_->setText(text);
}

void TForm1::beepStatus(const QString& text) {
    context_.dialogs.beep();
    setStatusText(text);
}

}  // namespace torvex
