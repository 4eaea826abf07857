#include "main_window.h"
#include "widget_helpers.h"

#include <QGridLayout>
#include <QPixmap>

#include <iterator>

namespace chipwright {

namespace {
// The eight steps of automatic mode (in AutoStep order): check image and label.
struct AutoStepRow {
    const char* image;
    const char* label;
    const char* caption;
};
constexpr AutoStepRow kAutoSteps[] = {
    {"StatusConnectImage", "StatusConnectLabel", "Connect "},
    {"StatusDumpFlashloaderImage", "StatusDumpFlashloaderLabel", "Dump Flashloader"},
    {"StatusStartFlashloaderImage", "StatusStartFlashloaderLabel", "Start Flashloader"},
    {"StatusInitFlashmodeImage", "StatusInitFlashmodeLabel", "Initialize Flashmode"},
    {"StatusBlankCheckImage", "StatusBlankCheckLabel", "Blank Check"},
    {"StatusFlashEraseImage", "StatusFlashEraseLabel", "Erase flash, if necessary"},
    {"StatusProgramFlashImage", "StatusProgramFlashLabel", "Program flash and verify"},
    {"StatusCallApplicationImage", "StatusCallApplicationLabel", "Call application at address"},
};
static_assert(std::size(kAutoSteps) == kAutoStepCount);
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
    for (const AutoStepRow& step : kAutoSteps) {
        grid->addWidget(NewStepImage(page, step.image), row, 0);
        grid->addWidget(NewLabel(page, step.label, step.caption), row, 1);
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

QLabel* TForm1::StepImage(AutoStep step) const {
    return control<QLabel>(kAutoSteps[static_cast<int>(step)].image);
}

QLabel* TForm1::StepLabel(AutoStep step) const {
    return control<QLabel>(kAutoSteps[static_cast<int>(step)].label);
}

// Called once every page exists: the mirrored field pairs.
void ConnectMirrors(QWidget& window) {
    auto find = [&](const char* name) { return window.findChild<QLineEdit*>(name); };
    Mirror(find("Edit16"), find("FFProgFile_FileEdit"));
    Mirror(find("Edit17"), find("FFCall_AddrEdit"));
}

}  // namespace chipwright
