#include "chipwright/core/device_table.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QComboBox>
#include <QTabWidget>

namespace chipwright {

namespace {
void SetText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
}
}  // namespace

std::optional<int> TForm1::selectedDeviceCode() const {
    const int position = control<QComboBox>("DeviceType")->currentIndex();
    return position < 0 ? std::nullopt : ListPositionToCode(position);
}

// A code without a device leaves the list without a selection.
void TForm1::SelectDeviceCode(std::optional<int> code) {
    std::optional<int> position = code ? CodeToListPosition(*code) : std::nullopt;
    control<QComboBox>("DeviceType")->setCurrentIndex(position.value_or(-1));
}

void TForm1::SetBaudrateList(bool usbRates, int index) {
    auto* rates = control<QComboBox>("Baudrate");
    rates->clear();
    for (const std::string& text : BaudrateListTexts(usbRates))
        rates->addItem(QString::fromStdString(text));
    rates->setCurrentIndex(index < rates->count() ? index : -1);
}

void TForm1::BaudrateChange() {
    const int index = control<QComboBox>("Baudrate")->currentIndex();
    if (auto info = ComputeBaudrateChange(selectedDeviceCode(), index, program_.uclk)) {
        SetText(control<QLineEdit>("BootRomWriteByte_ByteEdit"), info->value);
        SetText(control<QLineEdit>("BootRomWriteByte_AddrEdit"), info->address);
    }
}

void TForm1::DeviceTypeChange() {
    BaudrateChange();
    DeviceTypeSet();
}

void TForm1::DeviceTypeSet() {
    const std::optional<int> code = selectedDeviceCode();
    const DeviceView v =
        ComputeDeviceView(code, control<QComboBox>("Baudrate")->currentIndex(), program_.uclk);
    engine_->SelectDevice(code);

    if (v.loaderFile) SetText(control<QLineEdit>("BootRomWriteFile_FileEdit"), *v.loaderFile);
    if (v.loadAddress) SetText(control<QLineEdit>("BootRomWriteFile_AddrEdit"), *v.loadAddress);
    if (v.bootRomCall) SetText(control<QLineEdit>("BootRomCall_AddrEdit"), *v.bootRomCall);
    if (v.baudInfo) {
        SetText(control<QLineEdit>("BootRomWriteByte_ByteEdit"), v.baudInfo->value);
        SetText(control<QLineEdit>("BootRomWriteByte_AddrEdit"), v.baudInfo->address);
    }
    for (const char* name : {"FFCall_AddrEdit", "FFRead_AddrEdit", "FFProgWord_AddrEdit"})
        control<QLineEdit>(name)->setMaxLength(v.addressFieldMaxLength);
    SetText(control<QLineEdit>("FFRead_AddrEdit"), v.readAddress);
    SetText(control<QLineEdit>("FFProgWord_AddrEdit"), v.progAddress);
    auto* pattern = control<QLineEdit>("FFProgWord_PatternEdit");
    pattern->setMaxLength(v.patternMaxLength);
    SetText(pattern, v.pattern);
    if (v.progButtonCaption)
        control<QPushButton>("FFProgWordButton")
            ->setText(QString::fromStdString(*v.progButtonCaption));

    for (int n = 1; n <= kSectorLabelCount; ++n)
        control<QLabel>(QString("Label_S%1").arg(n).toLatin1())
            ->setText(QString::fromStdString(v.sectorLabel(n)));
    for (int n = 1; n <= kSectorShapeCount; ++n) {
        QFrame* shape = control<QFrame>(QString("Sec%1").arg(n).toLatin1());
        const SectorShape& s = v.shapes[n - 1];
        if (s.visible) shape->setVisible(*s.visible);
        if (s.height) shape->setFixedHeight(*s.height);
        shape->setToolTip(QString::fromStdString(v.shapeHint));
    }
    pages_->setTabVisible(kPageExternalFlash, v.externalFlashPage);
    control<QLabel>("Label18")->setText(QString::fromStdString(v.label18Caption));
    if (v.acr0) SetText(control<QLineEdit>("ACR0"), *v.acr0);

    // The row's call address goes to FFCall_AddrEdit; emptying its mirror Edit17 empties both.
    SetText(control<QLineEdit>("FFCall_AddrEdit"), v.callAddress);
    SetText(control<QLineEdit>("Edit17"), "");
    RestoreCallAddress();

    if (v.selectBaudrateIndex) {
        control<QComboBox>("Baudrate")->setCurrentIndex(*v.selectBaudrateIndex);
        BaudrateChange();
    }
    if (v.writeWhenPortOpen && link_->state().portOpen && port_->isOpen()) {
        SetStatus(0, v.writeWhenPortOpen->statusText);
        const BootRomResult r =
            engine_->BSL_ZXK_BdSwap(v.writeWhenPortOpen->address, v.writeWhenPortOpen->bytes);
        sequencer_->RecordCodes(BootRomOp::ZxkWrite, r);
    }
}

// An address given with -C survives every device selection.
void TForm1::RestoreCallAddress() {
    if (program_.commandLineCallAddress)
        SetText(control<QLineEdit>("Edit17"), *program_.commandLineCallAddress);
}

}  // namespace chipwright
