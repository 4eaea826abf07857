/*
 * Builds the External Flash tab: a master enable box and, for each chip-select area, a select box,
 * a chip-erase box and ASR, ACR and AWR register fields named by area number. It also adds a
 * hidden CSEnable field and a disabled CSErase field that show what the last register set-up
 * produced. CB_ExtFlash_enableClick derives which controls are enabled, and ExtFlashToWidgets and
 * ExtFlashFromWidgets convert between the widgets and ExtFlashSettings. Program_extFlash_Register
 * is installed on the boot-ROM engine as its bus-register writer. It plans the writes from the
 * current widgets, sends each one through the engine and records its result.
 */
#include "chipwright/loader/ext_flash.h"
#include "main_window.h"
#include "platform/text_format.h"
#include "widget_helpers.h"

#include <QGridLayout>

namespace chipwright {

namespace {
QString AreaName(const char* prefix, int n) {
    // For example, AreaName("ASR", 2) gives "ASR2", the object name used to find that control.
    return QString("%1%2").arg(prefix).arg(n);
}

// Register presets of the design: area 0 has its own values.
QString AsrPreset(int n) {
    return n == 0 ? "0100" : "1000";
}
QString AcrPreset(int n) {
    return n == 0 ? "8820" : "1000";
}
QString AwrPreset(int n) {
    return n == 0 ? "3378" : "1000";
}
}  // namespace

QWidget* TForm1::BuildExternalFlashPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    QCheckBox* enable = NewCheck(page, "CB_ExtFlash_enable", "Enable ext. Flash", false);
    connect(enable, &QCheckBox::clicked, this, [this] { CB_ExtFlash_enableClick(); });
    grid->addWidget(enable, 0, 0, 1, 2);
    const char* heads[] = {"", "", "ASR", "ACR", "AWR"};
    // The loop starts at column 2, so only the ASR, ACR and AWR heads are placed; the two empty
    // entries just keep the indices aligned with the columns.
    for (int c = 2; c < 5; ++c) grid->addWidget(new QLabel(heads[c], page), 1, c);
    for (int n = 0; n < kChipSelectCount; ++n) {
        // Rows 0 and 1 hold the enable box and the heads, so area n goes in row n + 2.
        const int row = n + 2;
        auto* cs = NewCheck(page, AreaName("CS", n).toLatin1(), AreaName("CS", n), false);
        // Each area box reruns the whole enable logic, which covers that area's own erase box and
        // registers.
        connect(cs, &QCheckBox::clicked, this, [this] { CB_ExtFlash_enableClick(); });
        grid->addWidget(cs, row, 0);
        grid->addWidget(NewCheck(page, AreaName("CE", n).toLatin1(), "Chip erase", false), row, 1);
        grid->addWidget(NewEdit(page, AreaName("ASR", n).toLatin1(), AsrPreset(n), 60), row, 2);
        grid->addWidget(NewEdit(page, AreaName("ACR", n).toLatin1(), AcrPreset(n), 60), row, 3);
        grid->addWidget(NewEdit(page, AreaName("AWR", n).toLatin1(), AwrPreset(n), 60), row, 4);
    }
    QLineEdit* csEnable = NewEdit(page, "CSEnable", "0", 40);
    // CSEnable stays hidden and CSErase disabled; only Program_extFlash_Register writes them.
    csEnable->setVisible(false);
    QLineEdit* csErase = NewEdit(page, "CSErase", "0", 40);
    csErase->setEnabled(false);
    grid->addWidget(new QLabel("Chip-select erase mark written:", page), kChipSelectCount + 2, 1, 1,
                    3, Qt::AlignRight);
    grid->addWidget(csErase, kChipSelectCount + 2, 4);
    QLabel* note = new QLabel(
        "NOTE: only flash types with an embedded automatic algorithm of the QFL-Rx family "
        "can be handled.",
        page);
    note->setStyleSheet("color: red;");
    note->setWordWrap(true);
    grid->addWidget(note, kChipSelectCount + 3, 0, 1, 5);
    grid->setRowStretch(kChipSelectCount + 4, 1);
    grid->setColumnStretch(5, 1);  // the columns stay together at the left
    // Write Byte of the devices with an external bus sets the bus up first.
    engine_->setBusRegisterWriter([this] { return Program_extFlash_Register(); });
    return page;
}

// The chip-select controls follow "Enable ext. Flash" and each area its own box.
void TForm1::CB_ExtFlash_enableClick() {
    const bool enabled = ui_.CB_ExtFlash_enable->isChecked();
    for (int n = 0; n < kChipSelectCount; ++n) {
        QCheckBox* cs = ui_.CS[n];
        cs->setEnabled(enabled);
        // For example, with the master box checked and CS1 unchecked, the CS1 box is usable but
        // CE1 and its registers are not; with the master box unchecked, every area is disabled.
        const bool area = enabled && cs->isChecked();
        ui_.CE[n]->setEnabled(area);
        for (QLineEdit* reg : {ui_.ASR[n], ui_.ACR[n], ui_.AWR[n]}) reg->setEnabled(area);
    }
}

void TForm1::ExtFlashToWidgets(const ExtFlashSettings& ext) {
    ui_.CB_ExtFlash_enable->setChecked(ext.enable);
    for (int n = 0; n < kChipSelectCount; ++n) {
        ui_.CS[n]->setChecked(ext.chipSelect[n]);
        ui_.CE[n]->setChecked(ext.chipErase[n]);
        ui_.ASR[n]->setText(QString::fromStdString(ext.asr[n]));
        ui_.ACR[n]->setText(QString::fromStdString(ext.acr[n]));
        ui_.AWR[n]->setText(QString::fromStdString(ext.awr[n]));
    }
    // setChecked does not emit clicked, so the enabled states are derived again here by hand.
    CB_ExtFlash_enableClick();
}

ExtFlashSettings TForm1::ExtFlashFromWidgets() const {
    ExtFlashSettings ext;
    ext.enable = ui_.CB_ExtFlash_enable->isChecked();
    for (int n = 0; n < kChipSelectCount; ++n) {
        ext.chipSelect[n] = ui_.CS[n]->isChecked();
        ext.chipErase[n] = ui_.CE[n]->isChecked();
        ext.asr[n] = ui_.ASR[n]->text().toStdString();
        ext.acr[n] = ui_.ACR[n]->text().toStdString();
        ext.awr[n] = ui_.AWR[n]->text().toStdString();
    }
    return ext;
}

// The register set-up: area 0 of the page through the boot ROM, each write
// reporting for itself.
bool TForm1::Program_extFlash_Register() {
    auto* csEnable = findChild<QLineEdit*>("CSEnable");
    auto* csErase = findChild<QLineEdit*>("CSErase");
    // Both marks are reset first, so a plan that fails leaves them at 0.
    csEnable->setText("0");
    csErase->setText("0");
    const auto plan = PlanExtFlashRegisters(ExtFlashFromWidgets());
    // A plan that cannot be made sends nothing and reports false to Write Byte.
    if (!plan) {
        Log("External Flash: " + plan.reason() + " - nothing written !");
        return false;
    }
    const bool ok = RunExtFlashPlan(
        *plan,
        [this](const RegisterWrite& w) {
            SetStatus(0, "Write byte");
            // Every planned write shows the "Write byte" status before it is sent through the
            // engine.
            return engine_->BSL_ZXK_Write(w.address, w.value);
        },
        [this](const BootRomResult& r) { sequencer_->RecordCodes(BootRomOp::WriteByte, r); });
    // The masks are shown even when a write failed, and CSErase is shown only when the plan has an
    // erase mark.
    csEnable->setText(QString::fromStdString(platform::formatHex(plan->csEnable, 2)));
    if (plan->csErase)
        csErase->setText(QString::fromStdString(platform::formatHex(*plan->csErase, 2)));
    return ok;
}

}  // namespace chipwright
