#include "field_input.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace chipwright {

QWidget* TForm1::BuildSignalsPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    const QStringList lines{"none", "RTS", "DTR"};
    const QStringList levels{"low", "high"};
    auto* online = NewRadio(page, "RB_ONLINE", "ONLINE", lines, kLineDtr);
    auto* onlineLevel = NewRadio(page, "RG_OL_LEVEL", "ONLINE level", levels, 0);
    auto* reset = NewRadio(page, "RB_RESET", "RESET", lines, kLineRts);
    auto* resetLevel = NewRadio(page, "RB_RST_LEVEL", "RESET level", levels, 0);
    grid->addWidget(online, 0, 0);
    grid->addWidget(onlineLevel, 0, 1);
    grid->addWidget(reset, 1, 0);
    grid->addWidget(resetLevel, 1, 1);
    auto* resetTime = new QGroupBox("Reset for [ms]", page);
    auto* box = new QHBoxLayout(resetTime);
    QLineEdit* edit = NewEdit(resetTime, "ResetTimeEdit", "10", 60);
    box->addWidget(edit);
    grid->addWidget(resetTime, 0, 2);
    grid->setRowStretch(2, 1);

    auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] {
            if (!updatingControls_) (this->*handler)();
        };
    };
    online->onClick = guarded(&TForm1::RB_ONLINEClick);
    reset->onClick = guarded(&TForm1::RB_RESETClick);
    onlineLevel->onClick = guarded(&TForm1::RG_OL_LEVELClick);
    resetLevel->onClick = guarded(&TForm1::RB_RST_LEVELClick);
    connect(edit, &QLineEdit::textChanged, this, [this] { SyncSignalsToLink(); });
    return page;
}

void TForm1::RB_ONLINEClick() {
    SignalLines& lines = link_->signalConfig().lines;
    SetStatus(0, PickOnlineLine(lines, ui_.RB_ONLINE->itemIndex()).reason());
    ShowSignalLines();
}

void TForm1::RB_RESETClick() {
    SignalLines& lines = link_->signalConfig().lines;
    SetStatus(0, PickResetLine(lines, ui_.RB_RESET->itemIndex()).reason());
    ShowSignalLines();
}

// The line shows the new level at once.
void TForm1::RG_OL_LEVELClick() {
    link_->signalConfig().onlineLevelHigh = ui_.RG_OL_LEVEL->itemIndex() == 1;
    link_->SetOnlineLine(link_->state().connected);
}

// RESET stays inactive under the new level.
void TForm1::RB_RST_LEVELClick() {
    link_->signalConfig().resetLevelHigh = ui_.RB_RST_LEVEL->itemIndex() == 1;
    link_->SetResetLine(false);
}

// The radio groups show what the link uses.
void TForm1::ShowSignalLines() {
    const SignalLines& lines = link_->signalConfig().lines;
    updatingControls_ = true;
    ui_.RB_ONLINE->setItemIndex(lines.online);
    ui_.RB_RESET->setItemIndex(lines.reset);
    updatingControls_ = false;
}

// The page's fields into the link before an operation that drives the lines.
// A reset time that is no valid number leaves the last valid one; Connect and
// Disconnect refuse it before they pulse.
void TForm1::SyncSignalsToLink() {
    SignalConfig& config = link_->signalConfig();
    config.onlineLevelHigh = ui_.RG_OL_LEVEL->itemIndex() == 1;
    config.resetLevelHigh = ui_.RB_RST_LEVEL->itemIndex() == 1;
    if (const auto ms = ResetTimeField(ui_.ResetTimeEdit->text().toStdString()))
        config.resetTimeMs = *ms;
}

}  // namespace chipwright
