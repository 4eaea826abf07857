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

struct BootRomField {
    const char* name;
    const char* caption;
    const char* text;
};
}  // namespace

QWidget* TForm1::BuildBootRomPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    int row = 0;
    auto addRow = [&](const char* button, const char* caption,
                      std::initializer_list<BootRomField> fields) {
        grid->addWidget(NewButton(page, button, caption), row, 0);
        int column = 1;
        for (const BootRomField& f : fields) {
            grid->addWidget(new QLabel(f.caption, page), row, column++);
            grid->addWidget(NewEdit(page, f.name, f.text), row, column++);
        }
        ++row;
    };
    addRow("BootRomWriteFileButton", "Write File",
           {{"BootRomWriteFile_FileEdit", "Bin-File: ", "brload15.bin"},
            {"BootRomWriteFile_AddrEdit", "Address: ", "042000"}});
    addRow("BootRomWriteByteButton", "Write Byte",
           {{"BootRomWriteByte_ByteEdit", "Byte: ", "03"},
            {"BootRomWriteByte_AddrEdit", "Address: ", "03FFF0"}});
    addRow("BootRomCallButton", "Call", {{"BootRomCall_AddrEdit", "Address: ", "042000"}});
    addRow("BootRomReadButton", "Read",
           {{"BootRomRead_CountEdit", "Count: ", "F0"},
            {"BootRomRead_AddrEdit", "Address: ", "1F4000"},
            {"BootRomRead_ToFileEdit", "to File: ", "dump.bin"}});
    addRow("BootRomGetChecksumButton", "Get Checksum", {});
    grid->addWidget(NewButton(page, "Button7", "Browse"), 0, 5);
    grid->addWidget(NewButton(page, "Button8", "Browse"), 3, 7);
    grid->addWidget(new QLabel("Note : all numbers in hex", page), row, 0, 1, 4);
    grid->setRowStretch(row + 1, 1);

    auto wire = [this](const char* name, void (TForm1::*handler)()) {
        connect(control<QPushButton>(name), &QPushButton::clicked, this,
                [this, handler] { (this->*handler)(); });
    };
    wire("BootRomWriteFileButton", &TForm1::BootRomWriteFileButtonClick);
    wire("BootRomWriteByteButton", &TForm1::BootRomWriteByteButtonClick);
    wire("BootRomCallButton", &TForm1::BootRomCallButtonClick);
    wire("BootRomReadButton", &TForm1::BootRomReadButtonClick);
    wire("BootRomGetChecksumButton", &TForm1::BootRomGetChecksumButtonClick);
    wire("Button7", &TForm1::Button7Click);
    wire("Button8", &TForm1::Button8Click);
    return page;
}

void TForm1::SetBootRomButtons(bool writeFile, bool writeByte, bool call, bool read,
                               bool checksum) {
    control<QPushButton>("BootRomWriteFileButton")->setEnabled(writeFile);
    control<QPushButton>("BootRomWriteByteButton")->setEnabled(writeByte);
    control<QPushButton>("BootRomCallButton")->setEnabled(call);
    control<QPushButton>("BootRomReadButton")->setEnabled(read);
    control<QPushButton>("BootRomGetChecksumButton")->setEnabled(checksum);
}

// Abort on, Quit off while a boot-ROM operation runs.
void TForm1::BeginOperation() {
    PrepareEngine();
    control<QPushButton>("ConnectButton")->setEnabled(false);
    SetBootRomButtons(false, false, false, false, false);
    control<QPushButton>("AbortBtn")->setEnabled(true);
    control<QPushButton>("QuitButton")->setEnabled(false);
}

void TForm1::EndOperation() {
    control<QPushButton>("ConnectButton")->setEnabled(true);
    SetBootRomButtons(true, true, true, true, true);
    control<QPushButton>("AbortBtn")->setEnabled(false);
    control<QPushButton>("QuitButton")->setEnabled(true);
    SetProgress(0);
}

template <class T>
bool TForm1::Taken(const platform::Result<T>& field) {
    if (!field) Log(field.reason());
    return field.ok();
}

void TForm1::BootRomWriteFileButtonClick() {
    sequencer_->WriteFileStarting();
    SetStatus(0, "Write through BootROM");
    const auto address = AddressField(Text(control<QLineEdit>("BootRomWriteFile_AddrEdit")));
    if (!Taken(address)) return;
    BeginOperation();
    const BootRomResult r =
        engine_->WriteFile(Text(control<QLineEdit>("BootRomWriteFile_FileEdit")), *address);
    EndOperation();
    sequencer_->WriteFileDone(r);
}

void TForm1::BootRomWriteByteButtonClick() {
    SetStatus(0, "Write byte");
    const DeviceRow* row = FindDevice(selectedDeviceCode().value_or(kNoDeviceCode));
    const auto address = AddressField(Text(control<QLineEdit>("BootRomWriteByte_AddrEdit")));
    const auto value = ByteValueField(Text(control<QLineEdit>("BootRomWriteByte_ByteEdit")),
                                      row && row->boot.twoByteWriteByte);
    if (!Taken(address) || !Taken(value)) return;
    BeginOperation();
    const BootRomResult r = engine_->WriteByte(*address, *value);
    EndOperation();
    sequencer_->RecordCodes(BootRomOp::WriteByte, r);
}

void TForm1::BootRomCallButtonClick() {
    sequencer_->CallStarting();
    SetStatus(0, "Call");
    const auto address = AddressField(Text(control<QLineEdit>("BootRomCall_AddrEdit")));
    if (!Taken(address)) return;
    BeginOperation();
    const BootRomResult r = engine_->Call(*address);
    EndOperation();
    sequencer_->CallDone(r);
    if (r.ok() && !r.aborted) {
        // The boot ROM has handed over: the loader's page is next.
        pages_->setTabVisible(kPageFlash, true);
        pages_->setCurrentIndex(kPageFlash);
    }
}

void TForm1::BootRomReadButtonClick() {
    SetStatus(0, "Read data from MCU");
    const auto count = CountField(Text(control<QLineEdit>("BootRomRead_CountEdit")));
    if (!Taken(count)) return;
    const auto address = AddressField(Text(control<QLineEdit>("BootRomRead_AddrEdit")));
    if (!Taken(address)) return;
    BeginOperation();
    const BootRomResult r =
        engine_->Read(*address, *count, Text(control<QLineEdit>("BootRomRead_ToFileEdit")));
    EndOperation();
    if (r.status == BootRomStatus::Timeout || r.status == BootRomStatus::Aborted) dialogs().beep();
    // After a failed read the boot ROM may be out of step: connect afresh.
    if (r.linkError != 0) ConnectButtonClick();
}

void TForm1::BootRomGetChecksumButtonClick() {
    BeginOperation();
    engine_->GetChecksum();
    EndOperation();
}

void TForm1::Button7Click() {
    if (auto name = dialogs().openFileName("Open", kBinFilter, program_.workPath))
        control<QLineEdit>("BootRomWriteFile_FileEdit")->setText(QString::fromStdString(*name));
}

void TForm1::Button8Click() {
    if (auto name = dialogs().openFileName("Open", kBinFilter, program_.workPath))
        control<QLineEdit>("BootRomRead_ToFileEdit")->setText(QString::fromStdString(*name));
}

}  // namespace chipwright
