/*
 * Checks the options and signal controls of the window. It covers the two erase time-out edits and
 * their accepted range, changing the work and user directories, the chip erase countdown on the
 * virtual clock, and the signal line choices carried into the link's SignalConfig. Each test
 * starts a window with a command line, changes controls by object name, and reads the outcome from
 * the form's program and link state, the status labels and the scripted dialogs.
 */
#include "platform/gui/radio_group.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QProgressBar>

namespace chipwright::test {
namespace {

using OptionsTest = WindowTest;

// One typed text, and whether the time-out edit should accept it.
struct TimeoutCase {
    const char* typed;
    bool taken;
};

// Both edits run the same cases against their own program field; 3599 is taken and 3600 refused. A
// refused text shows the Timeout Error box, keeps the previous value and puts that value's text
// back into the edit.
TEST_F(OptionsTest, EraseTimeoutsTakeOneToThirtyFiveNinetyNine) {
    startWith({});
    const TimeoutCase cases[] = {{"120", true},  {"3600", false}, {"", false}, {"0", false},
                                 {"abc", false}, {"3599", true},  {"1", true}};
    for (const char* name : {"Edit22", "Edit23"}) {
        // A reference, so before is read anew for each case after earlier accepted texts changed
        // the field.
        int& value = std::string(name) == "Edit22" ? form->program().chipEraseTimeout
                                                   : form->program().sectorEraseTimeout;
        for (const TimeoutCase& c : cases) {
            dialogs.clear();
            const int before = value;
            control<QLineEdit>(name)->setText(c.typed);
            if (c.taken) {
                EXPECT_EQ(value, std::stoi(c.typed)) << name << " " << c.typed;
                EXPECT_EQ(dialogs.count("messageBox"), 0);
            } else {
                EXPECT_EQ(value, before) << name << " " << c.typed;
                ASSERT_EQ(dialogs.count("messageBox"), 1) << c.typed;
                EXPECT_EQ(dialogs.shownOf("messageBox")[0].caption, "Timeout Error");
                EXPECT_EQ(dialogs.shownOf("messageBox")[0].text,
                          "Timeout value must be between 1 and 3600 seconds");
                EXPECT_EQ(text(name), std::to_string(before));
            }
        }
    }
}

// Button21 takes an existing directory as the work path and makes it the process's current
// directory, compared by canonical path. A missing directory shows a box and keeps the old path.
// Button22 sets and logs the user path.
TEST_F(OptionsTest, ChangeDirectoriesAndLogThem) {
    startWith({});
    const std::string work = path("w");
    QDir().mkpath(QString::fromStdString(work));
    control<QLineEdit>("Edit20")->setText(QString::fromStdString(work));
    control<QPushButton>("Button21")->click();
    EXPECT_EQ(form->program().workPath, work);
    EXPECT_EQ(QDir::currentPath().toStdString(),
              QDir(QString::fromStdString(work)).canonicalPath().toStdString());
    EXPECT_TRUE(logged("new working directory : " + work));

    control<QLineEdit>("Edit20")->setText(QString::fromStdString(path("missing")));
    control<QPushButton>("Button21")->click();
    EXPECT_EQ(form->program().workPath, work);
    EXPECT_EQ(dialogs.count("messageBox"), 1);

    control<QLineEdit>("Edit21")->setText("/some/user");
    control<QPushButton>("Button22")->click();
    EXPECT_EQ(form->program().userPath, "/some/user");
    EXPECT_TRUE(logged("new user directory : /some/user"));
}

// With the chip erase time-out at 3 s, Label38Click counts down on the virtual clock for at least
// 3000 and under 3200 ms. It ends as link error 1, with the status at 0 sec, the bar at 0 and
// Abort disabled.
TEST_F(OptionsTest, ChipEraseCountdownRunsUntilItsLimit) {
    startWith({});
    control<QLineEdit>("Edit22")->setText("3");
    const int64_t start = runtime.nowMs();
    form->Label38Click();
    EXPECT_GE(runtime.nowMs() - start, 3000);
    EXPECT_LT(runtime.nowMs() - start, 3200);
    EXPECT_EQ(form->link().state().linkError, 1);
    EXPECT_EQ(control<QLabel>("StatusPanel1")->text(), "timeout in 0sec");
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_FALSE(control<QPushButton>("AbortBtn")->isEnabled());
}

// ONLINE may not take the line RESET holds. The click is refused with a status message and ONLINE
// goes back to none. Taking a free line clears the message. The reset level and time reach the
// config at once, and a refused time keeps 40.
TEST_F(OptionsTest, SignalPageReachesTheLink) {
    startWith({});
    SignalConfig& config = form->link().signalConfig();
    auto* online = control<platform::RadioGroup>("RB_ONLINE");
    auto* reset = control<platform::RadioGroup>("RB_RESET");
    reset->click(kLineRts);
    online->click(kLineRts);  // RESET uses it: refused
    EXPECT_EQ(control<QLabel>("StatusPanel0")->text(), "Signal already in use!");
    EXPECT_EQ(online->itemIndex(), kLineNone);
    EXPECT_EQ(config.lines.online, kLineNone);
    online->click(kLineDtr);
    EXPECT_EQ(config.lines.online, kLineDtr);
    EXPECT_EQ(control<QLabel>("StatusPanel0")->text(), "");

    control<platform::RadioGroup>("RB_RST_LEVEL")->click(1);
    EXPECT_TRUE(config.resetLevelHigh);
    control<QLineEdit>("ResetTimeEdit")->setText("40");
    EXPECT_EQ(config.resetTimeMs, 40);
    control<QLineEdit>("ResetTimeEdit")->setText("0");
    EXPECT_EQ(config.resetTimeMs, 40) << "a refused reset time leaves the last valid one";
}

TEST_F(OptionsTest, CommandLineSignalOptionsMoveTheOtherSignal) {
    startWith({"-ONLINE=RTS"});
    // The window starts with RESET on RTS; the option given last wins.
    EXPECT_EQ(form->link().signalConfig().lines.online, kLineRts);
    EXPECT_EQ(form->link().signalConfig().lines.reset, kLineNone);
    EXPECT_EQ(control<platform::RadioGroup>("RB_RESET")->itemIndex(), kLineNone);
}

TEST_F(OptionsTest, AutoDisconnectIsCheckedAtStart) {
    startWith({});
    // Auto disconnect starts checked and trace creation unchecked.
    EXPECT_TRUE(control<QCheckBox>("AutoDisconnect")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("CreateTrace")->isChecked());
}

}  // namespace
}  // namespace chipwright::test
