/*
 * Builds the Options page and handles its fields: the working and user directories, the two erase
 * time-outs, the trace file and a test countdown. The directory buttons copy the typed path into
 * program_. For the working path, the path also becomes the process's current directory and goes
 * to the engine. Both time-out fields are checked on every text change through TimeoutEditChange,
 * which uses the shared updatingControls_ flag to ignore its own rewrites. Label38Click starts
 * timer2_, and its Timer2Timer ticks drive the progress bar until the link reports an abort or an
 * error.
 */
#include "field_input.h"
#include "main_window.h"
#include "widget_helpers.h"

#include <QDir>
#include <QGridLayout>
#include <QProgressBar>

#include <cmath>

namespace chipwright {

namespace {
// Erase time-outs are taken from 1 s up to one hour less a second.
constexpr int kMinTimeoutSeconds = 1;
constexpr int kMaxTimeoutSeconds = 3599;
// Countdown tick of the erase time-out display.
constexpr int kTimer2IntervalMs = 1000;

}  // namespace

QWidget* TForm1::BuildOptionsPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel("Working directory : ", page), 0, 0);
    grid->addWidget(NewEdit(page, "Edit20"), 0, 1);
    QPushButton* changeWork = NewButton(page, "Button21", "Change");
    grid->addWidget(changeWork, 0, 2);
    grid->addWidget(new QLabel("User directory : ", page), 1, 0);
    grid->addWidget(NewEdit(page, "Edit21"), 1, 1);
    QPushButton* changeUser = NewButton(page, "Button22", "Change");
    grid->addWidget(changeUser, 1, 2);
    grid->addWidget(new QLabel("Time-out for chip-erase : ", page), 2, 0);
    QLineEdit* chipErase = NewEdit(page, "Edit22", "50", 60);
    grid->addWidget(chipErase, 2, 1);
    auto* seconds = new ClickLabel("seconds", page);
    seconds->setObjectName("Label38");
    seconds->onClick = [this] { Label38Click(); };
    grid->addWidget(seconds, 2, 2);
    grid->addWidget(new QLabel("Time-out for sector-erase : ", page), 3, 0);
    QLineEdit* sectorErase = NewEdit(page, "Edit23", "60", 60);
    grid->addWidget(sectorErase, 3, 1);
    grid->addWidget(new QLabel("seconds", page), 3, 2);
    QCheckBox* trace =
        NewCheck(page, "CreateTrace",
                 "Create trace-file \"Chipwright.trc\" (contains sent and received data)", false);
    grid->addWidget(trace, 4, 0, 1, 3);
    grid->addWidget(
        NewCheck(page, "AutoDisconnect", "Automatically disconnect after Automode", true), 5, 0, 1,
        3);
    // Off by default: the read-back doubles the time of a download.
    grid->addWidget(NewCheck(page, "VerifyCheckBox",
                             "Verify after programming (read the programmed ranges back)", false),
                    6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    // The handlers are connected only after the fields have their start texts, so building the
    // page never runs the time-out check. From here on every keystroke in Edit22 or Edit23 is
    // checked, so a partly typed value outside 1..3599 already brings up the error box.
    connect(changeWork, &QPushButton::clicked, this, [this] { Button21Click(); });
    connect(changeUser, &QPushButton::clicked, this, [this] { Button22Click(); });
    connect(chipErase, &QLineEdit::textChanged, this, [this] { Edit22Change(); });
    connect(sectorErase, &QLineEdit::textChanged, this, [this] { Edit23Change(); });
    connect(trace, &QCheckBox::clicked, this, [this] { CreateTraceClick(); });
    return page;
}

void TForm1::Button21Click() {
    const std::string path = ui_.Edit20->text().toStdString();
    // The working directory must exist before it is taken; Button22Click stores the user directory
    // without that check.
    if (!QDir(QString::fromStdString(path)).exists()) {
        dialogs().messageBox("Change", "Directory does not exist: \"" + path + "\"",
                             {platform::DialogButton::Ok}, platform::MessageIcon::Error);
        return;
    }
    // program_ is updated first, then the process current directory, then the engine, so all three
    // name the same path.
    program_.workPath = path;
    ChangeToWorkPath();
    engine_->setWorkPath(path);
    Log("new working directory : " + path);
}

void TForm1::Button22Click() {
    program_.userPath = ui_.Edit21->text().toStdString();
    Log("new user directory : " + program_.userPath);
}

void TForm1::ChangeToWorkPath() {
    QDir::setCurrent(QString::fromStdString(program_.workPath));
}

// Takes 1..3599 seconds; anything else is refused and the previous value put back.
bool TForm1::TimeoutEditChange(QLineEdit* edit, int& value) {
    // The flag is set while the window rewrites a field itself. The setText below fires
    // textChanged again, and this early return keeps that nested call from validating or showing a
    // second box.
    if (updatingControls_) return false;
    const int typed = DecimalOrZero(edit->text().toStdString());
    // Example: "120" is stored. "4000" is refused, and the field goes back to the last accepted
    // value, such as 50.
    if (typed >= kMinTimeoutSeconds && typed <= kMaxTimeoutSeconds) {
        value = typed;
        return true;
    }
    dialogs().messageBox("Timeout Error", "Timeout value must be between 1 and 3600 seconds",
                         {platform::DialogButton::Ok}, platform::MessageIcon::Error);
    updatingControls_ = true;
    edit->setText(QString::number(value));
    updatingControls_ = false;
    return false;
}

void TForm1::Edit22Change() {
    TimeoutEditChange(ui_.Edit22, program_.chipEraseTimeout);
}

void TForm1::Edit23Change() {
    TimeoutEditChange(ui_.Edit23, program_.sectorEraseTimeout);
}

// A dry run of the chip-erase countdown: runs until aborted or timed out.
void TForm1::Label38Click() {
    // st is a reference, so the loop below sees the link's abort and error state as the timer and
    // the Abort button change it.
    const LinkState& st = link_->state();
    link_->ClearErrorAndAbort();
    eraseSeconds_ = 0;
    eraseLimit_ = program_.chipEraseTimeout;
    timer2_->setInterval(kTimer2IntervalMs);
    timer2_->setEnabled(true);
    SetProgress(0);
    ui_.AbortBtn->setEnabled(true);
    // This blocks here while the event loop keeps running, so Timer2Timer ticks and Abort stays
    // clickable. The loop ends only on an abort, a link error or quit.
    while (!st.abortRequested && st.linkError == 0 && !quitDone())
        context_.runtime.processMessages();
    ui_.AbortBtn->setEnabled(false);
    SetProgress(0);
    timer2_->setEnabled(false);
}

void TForm1::Timer2Timer() {
    if (progress_->value() == 99) SetProgress(0);
    ++eraseSeconds_;
    // The limit is clamped to 1 so a zero limit cannot divide by zero. Example: with a limit of
    // 50, the third tick gives lround(300/50) = 6 percent, and the 50th tick gives 100 and signals
    // the timeout to the link.
    const int limit = std::max(eraseLimit_, 1);
    SetProgress(static_cast<int>(std::lround(eraseSeconds_ * 100.0 / limit)));
    if (eraseSeconds_ >= eraseLimit_) link_->SignalTimeout();
    SetStatus(1, "timeout in " + std::to_string(eraseLimit_ - eraseSeconds_) + "sec");
}

void TForm1::CreateTraceClick() {
    // Unchecking detaches the sink before the trace stops, so no send or receive callback writes
    // into a stopped formatter.
    if (!ui_.CreateTrace->isChecked()) {
        link_->setTraceSink({});
        trace_.stop();
        return;
    }
    ChangeToWorkPath();
    const std::string path = program_.workPath + "/" + kTraceFileName;
    if (const platform::Status started = trace_.start(path); !started) {
        Log(started.reason());
        // setChecked does not emit clicked, so this does not run the handler again.
        ui_.CreateTrace->setChecked(false);
        return;
    }
    TraceFormatter& f = trace_.formatter();
    // The lambda holds a reference to the formatter owned by trace_. The shown stop paths clear
    // the sink before trace_.stop() for this reason.
    link_->setTraceSink([&f](TraceEvent event, const uint8_t* data, size_t size) {
        switch (event) {
            case TraceEvent::Open:
                f.portOpened();
                break;
            case TraceEvent::Close:
                f.portClosing();
                break;
            case TraceEvent::In:
                f.bytes(TraceDir::Read, data, size);
                break;
            case TraceEvent::Out:
                f.bytes(TraceDir::Write, data, size);
                break;
        }
    });
}

}  // namespace chipwright
