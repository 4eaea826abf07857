/*
 * Builds a window that stays on top and shows three labelled frequency displays in Hz, one per
 * grid row, and keeps each display in iAnalogDisplay under a fixed object name. showOver fits the
 * window to its contents and centres it on the owner's frame before showing it. An accepted close
 * runs onClosed. namedControls lists the three displays under those same names.
 */
#include "digital_display_window.h"

#include "platform/gui/instruments.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>

namespace torvex {

namespace {
constexpr const char* kNames[] = {"iAnalogDisplay1", "iAnalogDisplay2", "iAnalogDisplay3"};
constexpr const char* kTitles[] = {"Frequency 1", "Frequency 2", "Frequency 3"};
constexpr int kDisplayWidth = 160;
}  // namespace

TForm_AnalogS::TForm_AnalogS(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("Form_AnalogS");
    setWindowTitle(kCaption);
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 3; ++i) {
        auto* display = new platform::ValueDisplay(kUnit, 1, this);
        display->setObjectName(kNames[i]);
        display->setMinimumWidth(kDisplayWidth);
        iAnalogDisplay[static_cast<size_t>(i)] = display;
        grid->addWidget(new QLabel(kTitles[i], this), i, 0);
        grid->addWidget(display, i, 1);
    }
}

void TForm_AnalogS::showOver(const QWidget& owner) {
    adjustSize();
    const QRect frame = owner.frameGeometry();
    // The centre of the window meets the centre of the owner's frame. For example, a frame centred
    // at (500, 400) and a 200 x 120 window give a top-left of (400, 340).
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void TForm_AnalogS::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // onClosed runs only when the close goes through, and only if it is set.
    if (event->isAccepted() && onClosed) onClosed();
}

std::vector<NamedControl> TForm_AnalogS::namedControls() const {
    std::vector<NamedControl> table;
    // kNames has three entries and iAnalogDisplay has three slots, so each index i picks the name
    // that the constructor gave that display.
    for (size_t i = 0; i < iAnalogDisplay.size(); ++i)
        table.push_back({kNames[i], platform::ValueDisplay::staticMetaObject, iAnalogDisplay[i]});
    return table;
}

}  // namespace torvex
