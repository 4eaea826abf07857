#include "controls.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QGridLayout>
#include <QPixmap>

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
static_assert(std::size(kStepCaptions) == kAutoStepCount);
constexpr int kStepImageSize = 16;

QLabel* NewStepImage(QWidget* parent, const char* name) {
    QLabel* image = NewLabel(parent, name, {});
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
    automatic->setEnabled(false);  // the automatic sequence comes with the flash loader
    grid->addWidget(automatic, row, 2);
    grid->setRowStretch(row + 1, 1);
    return page;
}

// Called once every page exists: the mirrored field pairs.
void ConnectMirrors(const Controls& ui) {
    Mirror(ui.Edit16, ui.FFProgFile_FileEdit);
    Mirror(ui.Edit17, ui.FFCall_AddrEdit);
}

}  // namespace chipwright
