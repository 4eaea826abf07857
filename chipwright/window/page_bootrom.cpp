/*
 * Builds the BootROM_Functions tab from a table of rows and implements that tab's handlers. Each
 * handler parses its hex fields first and, on the first bad field, logs the reason and returns
 * before anything is sent. It then brackets the engine call with BeginOperation, which disables
 * Connect, Quit and the boot-ROM buttons and enables Abort, and EndOperation, which reverses this
 * and resets the progress bar. The write-file, write-byte and call handlers leave bootStepOk_ true
 * only for a result that is ok and not aborted, and they report each result to the sequencer;
 * automatic mode reads that flag through AutomaticOps.
 */
#include "chipwright/core/device_table.h"
#include "field_input.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QGridLayout>
#include <QTabWidget>

namespace chipwright {

namespace {
// The file choosers of the page: loader and dump files.
constexpr const char* kBinFilter = "Bin Files (.bin) (*.bin);;All files (*)";

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// A field with a null name ends a row's field list.
struct BootRomField {
    const char* name = nullptr;
    const char* caption = nullptr;
    const char* text = nullptr;
};

// One row of the page: its button, handler and fields (up to three).
struct BootRomRow {
    const char* button;
    const char* caption;
    void (TForm1::*handler)();
    // Fields left out of a row's initializer take the nullptr defaults, so Get Checksum, which is
    // given {}, has no fields.
    BootRomField fields[3];
};

// Table order is grid order: Write File is row 0, Write Byte row 1, Call row 2, Read row 3 and Get
// Checksum row 4.
const BootRomRow kBootRomRows[] = {
    {"BootRomWriteFileButton",
     "Write File",
     &TForm1::BootRomWriteFileButtonClick,
     {{"BootRomWriteFile_FileEdit", "Bin-File: ", "brload15.bin"},
      {"BootRomWriteFile_AddrEdit", "Address: ", "042000"}}},
    {"BootRomWriteByteButton",
     "Write Byte",
     &TForm1::BootRomWriteByteButtonClick,
     {{"BootRomWriteByte_ByteEdit", "Byte: ", "03"},
      {"BootRomWriteByte_AddrEdit", "Address: ", "03FFF0"}}},
    {"BootRomCallButton",
     "Call",
     &TForm1::BootRomCallButtonClick,
     {{"BootRomCall_AddrEdit", "Address: ", "042000"}}},
    {"BootRomReadButton",
     "Read",
     &TForm1::BootRomReadButtonClick,
     {{"BootRomRead_CountEdit", "Count: ", "F0"},
      {"BootRomRead_AddrEdit", "Address: ", "1F4000"},
      {"BootRomRead_ToFileEdit", "to File: ", "dump.bin"}}},
    {"BootRomGetChecksumButton", "Get Checksum", &TForm1::BootRomGetChecksumButtonClick, {}},
};
}  // namespace

QWidget* TForm1::BuildBootRomPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    int row = 0;
    auto wire = [this](QPushButton* button, void (TForm1::*handler)()) {
        // The pointer to member is captured by value and called on this when the button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return button;
    };
    for (const BootRomRow& r : kBootRomRows) {
        grid->addWidget(wire(NewButton(page, r.button, r.caption), r.handler), row, 0);
        int column = 1;
        for (const BootRomField& f : r.fields) {
            // Each field takes two columns, caption then edit, starting at column 1.
            if (!f.name) break;
            grid->addWidget(new QLabel(f.caption, page), row, column++);
            grid->addWidget(NewEdit(page, f.name, f.text), row, column++);
        }
        ++row;
    }
    // Row 0 has two fields in columns 1 to 4, so its Browse goes in column 5. Read (row 3) has
    // three fields in columns 1 to 6, so its Browse goes in column 7.
    grid->addWidget(wire(NewButton(page, "Button7", "Browse"), &TForm1::Button7Click), 0, 5);
    grid->addWidget(wire(NewButton(page, "Button8", "Browse"), &TForm1::Button8Click), 3, 7);
    // After the loop, row is 5, the first free row.
    grid->addWidget(new QLabel("Note : all numbers in hex", page), row, 0, 1, 4);
    grid->setRowStretch(row + 1, 1);
    return page;
}

void TForm1::SetBootRomButtons(bool writeFile, bool writeByte, bool call, bool read,
                               bool checksum) {
    ui_.BootRomWriteFileButton->setEnabled(writeFile);
    ui_.BootRomWriteByteButton->setEnabled(writeByte);
    ui_.BootRomCallButton->setEnabled(call);
    ui_.BootRomReadButton->setEnabled(read);
    ui_.BootRomGetChecksumButton->setEnabled(checksum);
}

// Abort on, Quit off while a boot-ROM operation runs.
void TForm1::BeginOperation() {
    // The engine is prepared before any button is disabled.
    PrepareEngine();
    ui_.ConnectButton->setEnabled(false);
    SetBootRomButtons(false, false, false, false, false);
    ui_.AbortBtn->setEnabled(true);
    ui_.QuitButton->setEnabled(false);
}

void TForm1::EndOperation() {
    ui_.ConnectButton->setEnabled(true);
    SetBootRomButtons(true, true, true, true, true);
    ui_.AbortBtn->setEnabled(false);
    ui_.QuitButton->setEnabled(true);
    SetProgress(0);
}

template <class T>
bool TForm1::Taken(const platform::Result<T>& field) {
    // The field's reason is logged only when parsing failed; the return value says whether the
    // value can be used.
    if (!field) Log(field.reason());
    return field.ok();
}

void TForm1::BootRomWriteFileButtonClick() {
    bootStepOk_ = false;
    sequencer_->WriteFileStarting();
    SetStatus(0, "Write through BootROM");
    // The address is parsed before BeginOperation, so a bad field leaves the buttons as they were,
    // although the sequencer has already been told a write is starting.
    const auto address = AddressField(Text(ui_.BootRomWriteFile_AddrEdit));
    if (!Taken(address)) return;
    BeginOperation();
    const BootRomResult r = engine_->WriteFile(Text(ui_.BootRomWriteFile_FileEdit), *address);
    EndOperation();
    bootStepOk_ = r.ok() && !r.aborted;
    sequencer_->WriteFileDone(r);
}

void TForm1::BootRomWriteByteButtonClick() {
    bootStepOk_ = false;
    SetStatus(0, "Write byte");
    // With no device selected, the lookup uses kNoDeviceCode; a null row means the single-byte
    // form of the value.
    const DeviceRow* row = FindDevice(selectedDeviceCode().value_or(kNoDeviceCode));
    const auto address = AddressField(Text(ui_.BootRomWriteByte_AddrEdit));
    const auto value =
        ByteValueField(Text(ui_.BootRomWriteByte_ByteEdit), row && row->boot.twoByteWriteByte);
    // The check short-circuits: if the address is bad, the value's reason is not logged.
    if (!Taken(address) || !Taken(value)) return;
    BeginOperation();
    const BootRomResult r = engine_->WriteByte(*address, *value);
    EndOperation();
    bootStepOk_ = r.ok() && !r.aborted;
    sequencer_->RecordCodes(BootRomOp::WriteByte, r);
}

void TForm1::BootRomCallButtonClick() {
    bootStepOk_ = false;
    sequencer_->CallStarting();
    SetStatus(0, "Call");
    const auto address = AddressField(Text(ui_.BootRomCall_AddrEdit));
    if (!Taken(address)) return;
    BeginOperation();
    const BootRomResult r = engine_->Call(*address);
    EndOperation();
    bootStepOk_ = r.ok() && !r.aborted;
    sequencer_->CallDone(r);
    // Automatic mode goes on with the loader; by hand its page is next.
    if (bootStepOk_ && !sequencer_->autoMode()) {
        // The boot ROM has handed over: the loader's page is next.
        SetLoaderButtons(LoaderButtonState::InitOnly);
        pages_->setTabVisible(kPageFlash, true);
        pages_->setCurrentIndex(kPageFlash);
    }
}

void TForm1::BootRomReadButtonClick() {
    SetStatus(0, "Read data from MCU");
    // The count is checked before the address, so only the first bad field is logged.
    const auto count = CountField(Text(ui_.BootRomRead_CountEdit));
    if (!Taken(count)) return;
    const auto address = AddressField(Text(ui_.BootRomRead_AddrEdit));
    if (!Taken(address)) return;
    BeginOperation();
    const BootRomResult r = engine_->Read(*address, *count, Text(ui_.BootRomRead_ToFileEdit));
    EndOperation();
    // A read never touches bootStepOk_; only a timeout or an abort beeps.
    if (r.status == BootRomStatus::Timeout || r.status == BootRomStatus::Aborted) dialogs().beep();
    // After a failed read the boot ROM may be out of step: connect afresh.
    if (r.linkError != 0) ConnectButtonClick();
}

void TForm1::BootRomGetChecksumButtonClick() {
    // The checksum has no fields and no status text, and its result is not kept.
    BeginOperation();
    engine_->GetChecksum();
    EndOperation();
}

void TForm1::Button7Click() {
    // The chooser starts in workPath; cancelling leaves the field unchanged.
    if (auto name = dialogs().openFileName("Open", kBinFilter, program_.workPath))
        ui_.BootRomWriteFile_FileEdit->setText(QString::fromStdString(*name));
}

void TForm1::Button8Click() {
    if (auto name = dialogs().openFileName("Open", kBinFilter, program_.workPath))
        ui_.BootRomRead_ToFileEdit->setText(QString::fromStdString(*name));
}

}  // namespace chipwright
