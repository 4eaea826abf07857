#include "main_window.h"

#include "menu_table.h"
#include "platform/runtime.h"
#include "small_windows.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/link/start_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace torvex {

namespace {
// After "*" the stator needs this long before it takes requests.
constexpr int kStartByteSettleMs = 250;
// Context help topic of this window.
constexpr const char* kHelpTopic = "3";
// Height at start; the width is the widest the window may be.
constexpr int kStartHeight = 700;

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
};

// One row per CAN message of the stator: the edits of bytes 7..4 and 3..0
// (numbered down the first column, then down the second) and what they carry.
struct CanRow {
    const char* edit[2];
    const char* contents[2];
};
constexpr CanRow kCanRows[TForm1::kCanMessages] = {
    {{"Edit12", "Edit23"}, {"Torque 1 Filter A", "Speed B"}},
    {{"Edit13", "Edit24"}, {"Torque 1 Filter B", "Speed B"}},
    {{"Edit14", "Edit25"}, {"Torque 2 Filter A", "Speed B"}},
    {{"Edit15", "Edit26"}, {"Torque 2 Filter B", "Speed B"}},
    {{"Edit16", "Edit27"}, {"Torque 1 Filter A", "Torque 2 Filter A"}},
    {{"Edit17", "Edit28"}, {"Torque 1 Filter B", "Torque 2 Filter B"}},
    {{"Edit18", "Edit29"}, {"Torque 1 Filter A", "Speed A"}},
    {{"Edit19", "Edit30"}, {"Torque 1 Filter B", "Speed A"}},
    {{"Edit20", "Edit31"}, {"0x0000", "Alarm"}},
    {{"Edit21", "Edit32"}, {"Torque Min/Max", "Speed Min/Max"}},
    {{"Edit22", "Edit33"}, {"Temperature", "Status"}},
};
}  // namespace

TForm1::TForm1(AppContext& context, StatorConnection& connection, QWidget* parent)
    : QMainWindow(parent), context_(context), connection_(connection) {
    setObjectName("Form1");
    setWindowTitle(kCaption);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName("StatusBar1");
    statusBar()->addWidget(statusLabel_, 1);
    buildMenus();
    buildCentralArea();
    requireNamedControls(*this, namedControls());
    connection_.addObserver(*this);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this,
            [this] { context_.dialogs.showHelp(context_.helpPath, kHelpTopic); });
    QApplication::instance()->installEventFilter(this);
    FormCreate();
}

TForm1::~TForm1() {
    connection_.removeObserver(*this);
}

void TForm1::buildMenus() {
    MainMenu& m = *this;
    for (const MenuRow& row : mainMenuRows()) {
        QAction* a = nullptr;
        if (!row.menu) {
            a = menuBar()->addAction(row.caption);  // a command on the bar itself
        } else {
            QMenu*& menu = m.*row.menu;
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
    for (const MenuHandlerRow& row : kMenuHandlers)
        setMenuHandler(m.*row.item, [this, handler = row.handler] { (this->*handler)(); });
}

void TForm1::setMenuHandler(QAction* item, std::function<void()> handler) {
    QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    item->setEnabled(true);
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
    table.push_back({"StatusBar1", QLabel::staticMetaObject, statusLabel_});
    for (int message = 0; message < kCanMessages; ++message)
        for (int column = 0; column < 2; ++column)
            table.push_back({kCanRows[message].edit[column], QLineEdit::staticMetaObject,
                             CanTable[static_cast<size_t>(message)][static_cast<size_t>(column)]});
    return table;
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

    setCentralWidget(central);
}

void TForm1::buildCanTable(QWidget* parent, QGridLayout* grid) {
    grid->addWidget(new QLabel("Message", parent), 0, 0);
    grid->addWidget(new QLabel("Byte 7 ... Byte 4", parent), 0, 1);
    grid->addWidget(new QLabel("Byte3 ... Byte 0", parent), 0, 2);
    for (int message = 0; message < kCanMessages; ++message) {
        grid->addWidget(new QLabel(QString::number(message + 1), parent), message + 1, 0);
        for (int column = 0; column < 2; ++column) {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName(kCanRows[message].edit[column]);
            edit->setReadOnly(true);
            grid->addWidget(edit, message + 1, column + 1);
            CanTable[static_cast<size_t>(message)][static_cast<size_t>(column)] = edit;
        }
    }
}

void TForm1::FormCreate() {
    HelpFile = context_.helpPath;
    connection_.reset();
    ComTestMenu->menuAction()->setVisible(!context_.arguments.empty());
    for (int message = 0; message < kCanMessages; ++message)
        for (int column = 0; column < 2; ++column)
            CanTable[static_cast<size_t>(message)][static_cast<size_t>(column)]->setText(
                kCanRows[message].contents[column]);
    resize(kMaxWidth, kStartHeight);
    setMaximumWidth(kMaxWidth);
}

void TForm1::requestSent(const std::string& text, int counter) {
    Edit34->setText(QString::fromStdString(text));
    iIntegerOutput1->setText(QString::number(counter));
}

void TForm1::replyReceived(const std::string& raw) {
    MemoRxD->setPlainText(QString::fromLatin1(raw));
}

void TForm1::FormShow() {
    StatorConnection& c = connection_;
    c.WatchTick = 0;
    context_.dialogs.execModal(*windows_.Form_Start);
    if (c.InterfaceMode == kInterfaceSerial) {
        Art->setText("Serial");
        windows_.Form_load->show();
        Open1Click();
    }
    c.PollStep = 1;
    if (c.InterfaceMode == kInterfaceOffline) return;
    if (c.ComOpen && c.ComHandle) c.ComHandle->write("*");
    context_.runtime.sleep(kStartByteSettleMs);
}

void TForm1::watchTicked() {
    setStatusText(QString());
    TFortschrittAnzeige* progress = windows_.FortschrittAnzeige;
    if (progress && progress->isVisible() && progress->ProgressBar1->isVisible())
        progress->ProgressBar1->setValue(++connection_.ProgressTicks);
}

void TForm1::FormClose() {
    if (closed_) return;
    closed_ = true;
    context_.can.close();
    connection_.closeAll();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
    if (onClosed) onClosed();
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
