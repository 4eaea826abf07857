/*
 * A dialog for picking a load module and starting the flash programmer. Button1Click fills Edit1
 * from a file dialog opened in the update's flash directory. Button2Click first shows the batch
 * path, then passes the chosen file and comSetup's port number to FirmwareUpdate::start. Any
 * failure reason from start is shown in an error box. A fixed list of instruction lines fills the
 * read-only memo and sets its minimum height.
 */
#include "update_dialog.h"

#include "platform/gui/dialogs.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace torvex {

namespace {
// Wide enough for a full path to a load module.
constexpr int kPathChars = 60;
}  // namespace

const std::vector<const char*>& TFormUpdate::instructionLines() {
    // A function-local static, built once on first call and shared by every dialog after that.
    static const std::vector<const char*> lines = {
        "Update steps:",
        "1. Connect the stator to the serial interface",
        "2. Select the update file",
        "3. Turn off the stator",
        "4. Press start",
        "5. The flash program will be displayed",
        "6. Turn on the stator within the next 3 seconds",
        "",
        "DO NOT DISCONNECT THE STATOR DURING THE UPDATE PROCESS.",
        "",
        "Current firmware files: https://torvex.example/service/firmware",
    };
    return lines;
}

TFormUpdate::TFormUpdate(platform::Dialogs& dialogs, FirmwareUpdate& update,
                         const PortSetup& comSetup, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), update_(update), comSetup_(comSetup) {
    setObjectName("FormUpdate");
    setWindowTitle(kCaption);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // For example, an average character width of 7 px gives a minimum width of 420 px.
    Edit1->setMinimumWidth(QFontMetrics(Edit1->font()).averageCharWidth() * kPathChars);
    Button1 = new QPushButton("Select update file", this);
    Button1->setObjectName("Button1");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    QStringList text;
    for (const char* line : instructionLines()) text << line;
    Memo1->setPlainText(text.join('\n'));
    const QFontMetrics metrics(Memo1->font());
    // One spare line beyond the text: 11 lines at a spacing of 15 px give a minimum of 180 px.
    Memo1->setMinimumHeight(metrics.lineSpacing() * (static_cast<int>(text.size()) + 1));
    Button2 = new QPushButton("Start", this);
    Button2->setObjectName("Button2");
    Quit = new QPushButton("Quit", this);
    Quit->setObjectName("Quit");

    auto* file = new QHBoxLayout;
    // Stretch factor 1 gives the path field all spare width, so Button1 keeps its natural size.
    file->addWidget(Edit1, 1);
    file->addWidget(Button1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Quit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Quit, &QPushButton::clicked, this, [this] { QuitClick(); });
    requireNamedControls(*this, namedControls());
}

void TFormUpdate::centreOn(const QWidget& owner) {
    // Sizes the dialog to its layout before using its width and height to centre it; showing is
    // left to the caller.
    adjustSize();
    move(owner.frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormUpdate::Button1Click() {
    const auto file = dialogs_.openFileName("Select update file", FirmwareUpdate::kFileFilter,
                                            update_.flashDir());
    // If the file dialog is cancelled, Edit1 keeps whatever path it held before.
    if (file) Edit1->setText(QString::fromStdString(*file));
}

void TFormUpdate::Button2Click() {
    // The user learns where the batch file goes before anything is checked.
    dialogs_.showMessage(update_.batchPath());
    const std::string file = Edit1->text().toStdString();
    // An empty path ends the click after the message, without starting anything or reporting an
    // error.
    if (file.empty()) return;
    // comSetup_ is a reference, so the port number is read at click time rather than at
    // construction.
    const platform::Status started = update_.start(comSetup_.PortNumber, file);
    if (!started)
        dialogs_.messageBox(kCaption, started.reason(), {platform::DialogButton::Ok},
                            platform::MessageIcon::Error);
}

void TFormUpdate::QuitClick() {
    close();
}

std::vector<NamedControl> TFormUpdate::namedControls() const {
    return {
        {"Edit1", QLineEdit::staticMetaObject, Edit1},
        {"Button1", QPushButton::staticMetaObject, Button1},
        {"Memo1", QPlainTextEdit::staticMetaObject, Memo1},
        {"Button2", QPushButton::staticMetaObject, Button2},
        {"Quit", QPushButton::staticMetaObject, Quit},
    };
}

}  // namespace torvex
