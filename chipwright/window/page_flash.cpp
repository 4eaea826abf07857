#include "chipwright/core/device_table.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace chipwright {

namespace {
// The loader's operations, disabled until the boot ROM has called the loader
// (SetLoaderButtons). Programming hooks its handlers onto the buttons without one.
struct LoaderButton {
    const char* name;
    const char* caption;
    void (TForm1::*handler)();
};
const LoaderButton kLoaderButtons[] = {
    {"FFInitButton", "Initialize", &TForm1::FFInitButtonClick},
    {"FFBlankCheckButton", "Blank Check", &TForm1::FFBlankCheckButtonClick},
    {"FFChipEraseButton", "Chip Erase", &TForm1::FFChipEraseButtonClick},
    {"FFSectorEraseButton", "Sector Erase", &TForm1::FFSectorEraseButtonClick},
    {"FFProgFileButton", "Prog File", &TForm1::FFProgFileButtonClick},
    {"FFProgWordButton", "Prog 32Bit", &TForm1::FFProgWordButtonClick},
    {"FFReadButton", "Read", &TForm1::FFReadButtonClick},
    {"FFReadFileButton", "Read to File(bin)", &TForm1::FFReadFileButtonClick},
    {"FFAutodetectButton", "Autodetect", &TForm1::FFAutodetectButtonClick},
    {"FFCallButton", "Call", &TForm1::FFCallButtonClick},
    {"Button17", "Browse", &TForm1::Button17Click},
};
}  // namespace

QWidget* TForm1::BuildFlashPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (const LoaderButton& b : kLoaderButtons) {
        QPushButton* button = NewButton(page, b.name, b.caption);
        button->setEnabled(false);
        if (b.handler)
            connect(button, &QPushButton::clicked, this,
                    [this, handler = b.handler] { (this->*handler)(); });
        grid->addWidget(button, row++, 0);
    }
    // Browse chooses the programming file: it sits at the end of that file's row.
    auto* browse = page->findChild<QPushButton*>("Button17");
    grid->removeWidget(browse);
    grid->addWidget(browse, 4, 3);
    // Part of the page, not shown: the loader's own flash identification.
    page->findChild<QPushButton*>("FFAutodetectButton")->setVisible(false);
    grid->addWidget(NewEdit(page, "FFSectorErase_NoEdit"), 3, 1);
    grid->addWidget(NewEdit(page, "FFProgFile_FileEdit"), 4, 1, 1, 2);
    grid->addWidget(NewEdit(page, "FFProgWord_AddrEdit", "000000", 90), 5, 1);
    grid->addWidget(NewEdit(page, "FFProgWord_PatternEdit", "000000", 90), 5, 2);
    QLineEdit* count = NewEdit(page, "FFRead_CountEdit", "20", 60);
    count->setToolTip("limit is C00");
    grid->addWidget(count, 6, 1);
    grid->addWidget(NewLabel(page, "Label18", "Bytes from"), 6, 2);
    grid->addWidget(NewEdit(page, "FFRead_AddrEdit", "01000000", 90), 6, 3);
    grid->addWidget(NewEdit(page, "RFile", "dump.bin", 120), 7, 1);
    // The dump's text file, beside the Read fields.
    auto* readHex = new QWidget(page);
    auto* readHexRow = new QHBoxLayout(readHex);
    readHexRow->setContentsMargins(0, 0, 0, 0);
    readHexRow->addWidget(NewCheck(readHex, "CB_readhex", "to file:", false));
    readHexRow->addWidget(NewEdit(readHex, "E_readhex", "dump.hex", 120));
    readHexRow->addStretch(1);
    grid->addWidget(readHex, 8, 1, 1, 2);
    grid->addWidget(NewEdit(page, "FFCall_AddrEdit", "1f4000", 90), 9, 1);
    grid->addWidget(NewCheck(page, "BlockTransferCheckBox", "block transfer", true), 10, 1);
    grid->addWidget(NewEdit(page, "BlockTransferOffsetEdit", "0", 90), 10, 2);

    auto* sectors = new QGroupBox("Sector Information", page);
    auto* sectorGrid = new QGridLayout(sectors);
    // Sec1..Sec20 bottom to top in two columns of ten; Sec n sits in the row
    // of Label_Sn, so the address range beside a shape is its own.
    constexpr int kShapesPerColumn = 10;
    auto rowOf = [](int n) { return kShapesPerColumn - 1 - (n - 1) % kShapesPerColumn; };
    for (int n = kSectorLabelCount; n >= 1; --n)
        sectorGrid->addWidget(NewLabel(sectors, QString("Label_S%1").arg(n).toLatin1(), {}),
                              rowOf(n), 0);
    for (int n = 1; n <= kSectorShapeCount; ++n) {
        QFrame* shape = NewShape(sectors, QString("Sec%1").arg(n).toLatin1());
        shape->setToolTip("no blank check performed");
        const int column = n <= kShapesPerColumn ? 1 : 2;
        sectorGrid->addWidget(shape, rowOf(n), column);
    }
    sectorGrid->addWidget(NewLabel(sectors, "Label17", {}), 11, 0, 1, 3);
    grid->addWidget(sectors, 0, 4, row, 1);
    grid->setRowStretch(row, 1);
    return page;
}

}  // namespace chipwright
