/*
 * Builds the Automatic tab, which has one initially hidden tick image and caption per automatic
 * step, the file and call-address fields, and the Automatic Mode button, and it runs automatic
 * mode from that button. AutomaticButtonClick hides the External Flash, BootROM and Flash tabs and
 * checks the program file. It then either hands a ChainOps set to AutomaticChain or stops the
 * sequencer's run, and in every case it re-enables its two buttons afterwards. AutomaticOps binds
 * each chain step to the window's own button handlers, which report through bootStepOk_, so
 * automatic mode runs the same code as pressing the buttons by hand. ConnectMirrors keeps this
 * page's fields and the Flash page's fields holding the same text.
 */
#include "controls.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPixmap>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace chipwright {

namespace {
// Captions of the eight steps of automatic mode, in AutoStep order.
constexpr const char* kStepCaptions[] = {
    "Connect ",
    "Dump Flashloader",
    "Start Flashloader",
    "Initialize Flashmode",
    "Blank Check",
    "Erase flash, if necessary",
    "Program flash and verify",
    "Call application at address",
};
// Adding a step without a caption fails to compile instead of indexing past the table.
static_assert(std::size(kStepCaptions) == kAutoStepCount);
constexpr int kStepImageSize = 16;

QLabel* NewStepImage(QWidget* parent, const char* name) {
    QLabel* image = NewLabel(parent, name, {});
    // A solid dark green 16x16 square serves as the tick; it starts hidden.
    QPixmap tick(kStepImageSize, kStepImageSize);
    tick.fill(Qt::darkGreen);
    image->setPixmap(tick);
    image->setFixedSize(kStepImageSize, kStepImageSize);
    image->setVisible(false);
    return image;
}

// Two fields that show the same text: a change of one is copied into the other.
void Mirror(QLineEdit* a, QLineEdit* b) {
    QObject::connect(a, &QLineEdit::textChanged, b, [b](const QString& text) {
        // The equality check ends the ping-pong: setText on b emits b's textChanged, and that
        // finds a already equal, so nothing is set again.
        if (b->text() != text) b->setText(text);
    });
    QObject::connect(b, &QLineEdit::textChanged, a, [a](const QString& text) {
        if (a->text() != text) a->setText(text);
    });
}
}  // namespace

QWidget* TForm1::BuildAutomaticPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (int i = 0; i < kAutoStepCount; ++i) {
        // The grid row equals the step index, and the image and label take names from
        // StepImageName and StepLabelName so they can be looked up by name.
        const auto step = static_cast<AutoStep>(i);
        grid->addWidget(NewStepImage(page, StepImageName(step)), row, 0);
        grid->addWidget(NewLabel(page, StepLabelName(step), kStepCaptions[i]), row, 1);
        ++row;
    }
    grid->addWidget(new QLabel("File to program : ", page), row, 0, 1, 2);
    grid->addWidget(NewEdit(page, "Edit16"), row, 2);
    QPushButton* browse = NewButton(page, "Button19", "Browse");
    browse->setEnabled(false);  // the file chooser comes with programming
    grid->addWidget(browse, row, 3);
    ++row;
    grid->addWidget(new QLabel("Call application at address", page), row, 0, 1, 2);
    grid->addWidget(NewEdit(page, "Edit17", {}, 90), row, 2);
    ++row;
    QPushButton* automatic = NewButton(page, "AutomaticButton", "Automatic Mode");
    connect(automatic, &QPushButton::clicked, this, [this] { AutomaticButtonClick(); });
    grid->addWidget(automatic, row, 2);
    // Stretching the row below the last one keeps the content packed at the top.
    grid->setRowStretch(row + 1, 1);
    return page;
}

// Called once every page exists: the mirrored field pairs.
void ConnectMirrors(const Controls& ui) {
    // This lets AutomaticButtonClick read FFProgFile_FileEdit, and lets the chain's callAddress
    // read Edit17, while both still see what the user typed on either page.
    Mirror(ui.Edit16, ui.FFProgFile_FileEdit);
    Mirror(ui.Edit17, ui.FFCall_AddrEdit);
}

namespace {
// The pages automatic mode hides while it checks the file and runs.
constexpr int kHiddenWhileAutomatic[] = {kPageExternalFlash, kPageBootRom, kPageFlash};
// Pages 1 to 5 are shown afterwards, which covers the three hidden ones; Options and Signals are
// never hidden.
constexpr int kFirstShownAfter = kPageExternalFlash;
constexpr int kLastShownAfter = kPageSignals;
constexpr const char* kAutomodeCaption = "Automode";

// How the file check of automatic mode ended.
enum class FileCheck { Usable, ShowPages, KeepPagesHidden };
}  // namespace

void TForm1::AutomaticButtonClick() {
    sequencer_->ResetSteps();
    for (int page : kHiddenWhileAutomatic) pages_->setTabVisible(page, false);
    QPushButton* browse = findChild<QPushButton*>("Button19");
    QPushButton* automatic = findChild<QPushButton*>("AutomaticButton");
    browse->setEnabled(false);
    automatic->setEnabled(false);

    const std::string file = ui_.FFProgFile_FileEdit->text().toStdString();
    FileCheck check = FileCheck::Usable;
    std::error_code ec;
    // A list of files is checked file by file when programming.
    const bool list = file.find(',') != std::string::npos;
    if (file.empty()) {
        dialogs().messageBox(kAutomodeCaption, "No file given !", {platform::DialogButton::Ok},
                             platform::MessageIcon::Warning);
        check = FileCheck::ShowPages;
    } else if (!list && !std::filesystem::is_regular_file(file, ec)) {
        dialogs().messageBox(kAutomodeCaption, "File not found: \"" + file + "\"!",
                             {platform::DialogButton::Ok}, platform::MessageIcon::Warning);
        check = FileCheck::KeepPagesHidden;
    } else if (!list && !std::ifstream(file, std::ios::binary)) {
        sequencer_->setAutoMode(false);
        dialogs().beep();
        dialogs().messageBox("Automode Error",
                             "File open error !\rPlease verify the specified filename !",
                             {platform::DialogButton::Ok}, platform::MessageIcon::Error);
        Log("File open error !");
        SetStatus(0, "File open error ! ");
        RecordResult(kResultFileOpen);
        check = FileCheck::KeepPagesHidden;
    } else if (!list && std::filesystem::file_size(file, ec) == 0) {
        dialogs().messageBox(kAutomodeCaption, "File is empty !", {platform::DialogButton::Ok},
                             platform::MessageIcon::Warning);
        check = FileCheck::ShowPages;
    }
    // Only a usable file starts the chain; each other outcome stops the sequencer's run.
    if (check == FileCheck::Usable)
        AutomaticChain(*sequencer_, *loader_).Run(AutomaticOps());
    else
        sequencer_->StopRun();
    if (check != FileCheck::KeepPagesHidden) {
        for (int page = kFirstShownAfter; page <= kLastShownAfter; ++page)
            pages_->setTabVisible(page, true);
    }
    browse->setEnabled(true);
    automatic->setEnabled(true);
}

// What each step of the chain needs from the window, read when the step runs.
ChainOps TForm1::AutomaticOps() {
    // The write, byte and call handlers clear bootStepOk_ on entry and set it only for a result
    // that is ok and not aborted. A field error that returns early therefore reports false to the
    // chain.
    ChainOps ops;
    ops.connect = [this] {
        ConnectButtonClick();
        return bootStepOk_;
    };
    ops.writeFile = [this] {
        BootRomWriteFileButtonClick();
        return bootStepOk_;
    };
    ops.writeByte = [this] {
        BootRomWriteByteButtonClick();
        return bootStepOk_;
    };
    ops.bootCall = [this] {
        BootRomCallButtonClick();
        return bootStepOk_;
    };
    ops.bootCallAddress = [this] { return ui_.BootRomCall_AddrEdit->text().toStdString(); };
    ops.initializeRequest = [this] { return InitRequest(); };
    ops.loaderOperation = [this](bool running) {
        // Only the start of a loader operation disables the boot-ROM buttons here; LoaderOperation
        // handles the rest in both directions.
        if (running) SetBootRomButtons(false, false, false, false, false);
        LoaderOperation(running);
    };
    ops.initialized = [this](const InitializeResult& r) {
        // The block-transfer controls are usable only when the initialize result offers block
        // transfer.
        ui_.BlockTransferCheckBox->setEnabled(r.blockTransfer);
        ui_.BlockTransferOffsetEdit->setEnabled(r.blockTransfer);
    };
    ops.sectorList = [this](const std::string& list) {
        findChild<QLineEdit*>("FFSectorErase_NoEdit")->setText(QString::fromStdString(list));
    };
    ops.programFile = [this] { return ProgFileStep(); };
    ops.callAddress = [this] { return ui_.Edit17->text().toStdString(); };
    ops.disconnect = [this] {
        // The disconnect request is always cleared, but the link is disconnected only when
        // AutoDisconnect is checked.
        program_.disconnectRequested = false;
        if (findChild<QCheckBox*>("AutoDisconnect")->isChecked()) DisconnectButtonClick();
    };
    return ops;
}

}  // namespace chipwright
