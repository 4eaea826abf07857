/*
 * Keeps the device and baud-rate lists in step with the rest of the window. The DeviceType list
 * position maps to a device code and back; on a change, core helpers compute the texts, lengths
 * and shapes for the chosen device and rate, and these methods copy them into the bound controls.
 * DeviceTypeChange first refreshes the Write Byte fields for the current rate, then DeviceTypeSet
 * applies the whole device view, passes the code to the engine, restores a -C call address and,
 * when the view asks for it and the port is open, writes bytes through the boot ROM.
 */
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
    const int position = ui_.DeviceType->currentIndex();
    // currentIndex is -1 when nothing is selected; a position may also map to no code, which gives
    // nullopt as well.
    return position < 0 ? std::nullopt : ListPositionToCode(position);
}

// A code without a device leaves the list without a selection.
void TForm1::SelectDeviceCode(std::optional<int> code) {
    std::optional<int> position = code ? CodeToListPosition(*code) : std::nullopt;
    // -1 clears the combo box's selection.
    ui_.DeviceType->setCurrentIndex(position.value_or(-1));
}

void TForm1::SetBaudrateList(bool usbRates, int index) {
    auto* rates = ui_.Baudrate;
    rates->clear();
    for (const std::string& text : BaudrateListTexts(usbRates))
        rates->addItem(QString::fromStdString(text));
    // An index past the refilled list, e.g. 5 with four rates, leaves no rate selected instead of
    // a wrong one.
    rates->setCurrentIndex(index < rates->count() ? index : -1);
}

void TForm1::BaudrateChange() {
    const int index = ui_.Baudrate->currentIndex();
    // Only when the helper yields a value are the Write Byte fields overwritten; otherwise they
    // keep their text.
    if (auto info = ComputeBaudrateChange(selectedDeviceCode(), index, program_.uclk)) {
        SetText(ui_.BootRomWriteByte_ByteEdit, info->value);
        SetText(ui_.BootRomWriteByte_AddrEdit, info->address);
    }
}

void TForm1::DeviceTypeChange() {
    BaudrateChange();
    DeviceTypeSet();
}

void TForm1::DeviceTypeSet() {
    const std::optional<int> code = selectedDeviceCode();
    const DeviceView v = ComputeDeviceView(code, ui_.Baudrate->currentIndex(), program_.uclk);
    // The engine is told the device after the view is computed from the same code, so both agree
    // on the selection.
    engine_->SelectDevice(code);

    if (v.loaderFile) SetText(ui_.BootRomWriteFile_FileEdit, *v.loaderFile);
    if (v.loadAddress) SetText(ui_.BootRomWriteFile_AddrEdit, *v.loadAddress);
    if (v.bootRomCall) SetText(ui_.BootRomCall_AddrEdit, *v.bootRomCall);
    if (v.baudInfo) {
        SetText(ui_.BootRomWriteByte_ByteEdit, v.baudInfo->value);
        SetText(ui_.BootRomWriteByte_AddrEdit, v.baudInfo->address);
    }
    // Max lengths are set before the texts below, because QLineEdit truncates text longer than its
    // max length.
    for (QLineEdit* edit : {ui_.FFCall_AddrEdit, ui_.FFRead_AddrEdit, ui_.FFProgWord_AddrEdit})
        edit->setMaxLength(v.addressFieldMaxLength);
    SetText(ui_.FFRead_AddrEdit, v.readAddress);
    SetText(ui_.FFProgWord_AddrEdit, v.progAddress);
    auto* pattern = ui_.FFProgWord_PatternEdit;
    pattern->setMaxLength(v.patternMaxLength);
    SetText(pattern, v.pattern);
    if (v.progButtonCaption)
        ui_.FFProgWordButton->setText(QString::fromStdString(*v.progButtonCaption));

    // Sector numbers start at 1; array index n - 1 holds the control numbered n.
    for (int n = 1; n <= kSectorLabelCount; ++n)
        ui_.sectorLabels[n - 1]->setText(QString::fromStdString(v.sectorLabel(n)));
    for (int n = 1; n <= kSectorShapeCount; ++n) {
        QFrame* shape = ui_.sectors[n - 1];
        const SectorShape& s = v.shapes[n - 1];
        // An unset visibility or height leaves the shape as it was; only the tooltip is always
        // replaced.
        if (s.visible) shape->setVisible(*s.visible);
        if (s.height) shape->setFixedHeight(*s.height);
        shape->setToolTip(QString::fromStdString(v.shapeHint));
    }
    pages_->setTabVisible(kPageExternalFlash, v.externalFlashPage);
    ui_.Label18->setText(QString::fromStdString(v.label18Caption));
    if (v.acr0) SetText(ui_.ACR[0], *v.acr0);

    // The row's call address goes to FFCall_AddrEdit; emptying its mirror Edit17 empties both.
    SetText(ui_.FFCall_AddrEdit, v.callAddress);
    SetText(ui_.Edit17, "");
    // Runs after the emptying, so an address given with -C wins over the cleared field.
    RestoreCallAddress();

    if (v.selectBaudrateIndex) {
        ui_.Baudrate->setCurrentIndex(*v.selectBaudrateIndex);
        // Called explicitly so the Write Byte fields follow the newly selected rate.
        BaudrateChange();
    }
    // The write needs the link's open state and the port to be open.
    if (v.writeWhenPortOpen && link_->state().portOpen && port_->isOpen()) {
        SetStatus(0, v.writeWhenPortOpen->statusText);
        const BootRomResult r =
            engine_->BSL_ZXK_BdSwap(v.writeWhenPortOpen->address, v.writeWhenPortOpen->bytes);
        // The result codes are recorded under ZxkWrite like any other boot-ROM operation.
        sequencer_->RecordCodes(BootRomOp::ZxkWrite, r);
    }
}

// An address given with -C survives every device selection.
void TForm1::RestoreCallAddress() {
    // Without a -C address Edit17 stays as DeviceTypeSet left it, empty.
    if (program_.commandLineCallAddress) SetText(ui_.Edit17, *program_.commandLineCallAddress);
}

}  // namespace chipwright
