#include "chipwright/core/device_table.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace chipwright {

namespace {
// The loader's operations; their handlers come with the flash loader, so the
// buttons stay disabled until then.
struct LoaderButton {
    const char* name;
    const char* caption;
};
constexpr LoaderButton kLoaderButtons[] = {
    {"FFInitButton", "Initialize"},
    {"FFBlankCheckButton", "Blank Check"},
    {"FFChipEraseButton", "Chip Erase"},
    {"FFSectorEraseButton", "Sector Erase"},
    {"FFProgFileButton", "Prog File"},
    {"FFProgWordButton", "Prog 32Bit"},
    {"FFReadButton", "Read"},
    {"FFReadFileButton", "Read to File"},
    {"FFAutodetectButton", "Autodetect"},
    {"FFCallButton", "Call"},
    {"Button17", "Browse"},
};
}  // namespace

QWidget* TForm1::BuildFlashPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (const LoaderButton& b : kLoaderButtons) {
        QPushButton* button = NewButton(page, b.name, b.caption);
        button->setEnabled(false);
        grid->addWidget(button, row++, 0);
    }
    grid->addWidget(NewEdit(page, "FFSectorErase_NoEdit"), 3, 1);
    grid->addWidget(NewEdit(page, "FFProgFile_FileEdit"), 4, 1, 1, 3);
    grid->addWidget(NewEdit(page, "FFProgWord_AddrEdit", "000000", 90), 5, 1);
    grid->addWidget(NewEdit(page, "FFProgWord_PatternEdit", "000000", 90), 5, 2);
    grid->addWidget(NewEdit(page, "FFRead_CountEdit", "10", 60), 6, 1);
    grid->addWidget(NewLabel(page, "Label18", "Bytes from"), 6, 2);
    grid->addWidget(NewEdit(page, "FFRead_AddrEdit", "000000", 90), 6, 3);
    grid->addWidget(NewCheck(page, "CB_readhex", "hex", false), 7, 1);
    grid->addWidget(NewEdit(page, "E_readhex", {}, 120), 7, 2);
    grid->addWidget(NewEdit(page, "FFCall_AddrEdit", {}, 90), 9, 1);
    grid->addWidget(NewCheck(page, "BlockTransferCheckBox", "block transfer", true), 10, 1);
    grid->addWidget(NewEdit(page, "BlockTransferOffsetEdit", "0", 90), 10, 2);

    auto* sectors = new QGroupBox("Sector Information", page);
    auto* sectorGrid = new QGridLayout(sectors);
    for (int n = kSectorLabelCount; n >= 1; --n)
        sectorGrid->addWidget(NewLabel(sectors, QString("Label_S%1").arg(n).toLatin1(), {}),
                              kSectorLabelCount - n, 0);
    // Sec1..Sec20 bottom to top, in two columns.
    for (int n = 1; n <= kSectorShapeCount; ++n) {
        QFrame* shape = NewShape(sectors, QString("Sec%1").arg(n).toLatin1());
        shape->setToolTip("no blank check performed");
        const int column = n <= 10 ? 1 : 2;
        sectorGrid->addWidget(shape, 10 - ((n - 1) % 10), column);
    }
    sectorGrid->addWidget(NewLabel(sectors, "Label17", {}), 11, 0, 1, 3);
    grid->addWidget(sectors, 0, 4, row, 1);
    grid->setRowStretch(row, 1);
    return page;
}

}  // namespace chipwright
