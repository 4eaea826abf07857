// The answers of an unattended run: no box waits, each text is logged.
#include "platform/gui/unattended_dialogs.h"
#include "platform/gui/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QDialog>

namespace {

using platform::DialogButton;

// In this table an unattended box is answered without being shown: Cancel where offered, else No,
// else Abort, else Retry, and Ok when Ok is the only button.
TEST(UnattendedDialogs, EveryBoxGetsItsFailureOrDefaultAnswer) {
    const struct {
        std::vector<DialogButton> buttons;
        DialogButton answer;
    } cases[] = {
        {{DialogButton::Ok}, DialogButton::Ok},
        {{DialogButton::Ok, DialogButton::Cancel}, DialogButton::Cancel},
        {{DialogButton::Yes, DialogButton::No}, DialogButton::No},
        {{DialogButton::Yes, DialogButton::No, DialogButton::Cancel}, DialogButton::Cancel},
        {{DialogButton::Abort, DialogButton::Retry, DialogButton::Ignore}, DialogButton::Abort},
        {{DialogButton::Retry, DialogButton::Ignore}, DialogButton::Retry},
    };
    platform::ScriptedDialogs inner;
    std::vector<std::string> log;
    platform::UnattendedDialogs dialogs(inner, [&](const std::string& l) { log.push_back(l); });
    dialogs.setUnattended(true);
    for (const auto& c : cases) {
        // The inner dialogs would answer with the last button, which differs from the expected
        // answer in the Abort and Retry rows, so a box that slipped through would fail there.
        inner.buttonAnswers = {c.buttons.back()};
        EXPECT_EQ(dialogs.messageBox("Connect", "text", c.buttons, platform::MessageIcon::Error),
                  c.answer);
    }
    // Input, open, save and printer set-up all come back empty or false, and the modal dialog is
    // rejected.
    EXPECT_FALSE(dialogs.inputBox("Password", "Enter", "x", true));
    EXPECT_FALSE(dialogs.openFileName("Open", "*", "/"));
    EXPECT_FALSE(dialogs.saveFileName("Save", "*", "/"));
    EXPECT_FALSE(dialogs.printerSetup());
    QDialog modal;
    modal.setWindowTitle("Setup");
    EXPECT_EQ(dialogs.execModal(modal), QDialog::Rejected);
    dialogs.showMessage("plain");

    EXPECT_EQ(inner.count("messageBox") + inner.count("input") + inner.count("open") +
                  inner.count("modal") + inner.count("message"),
              0)
        << "nothing reached the real dialogs";
    // Six box lines, then one each for the input box, open, save, modal dialog and plain message:
    // 11 lines.
    ASSERT_EQ(log.size(), std::size(cases) + 5);  // printer set-up says nothing
    // A box is logged as its caption, a colon and its text.
    EXPECT_EQ(log[0], "Connect: text");
    EXPECT_EQ(log.back(), "plain");
}

// Without setUnattended the box reaches the inner dialogs, returns their answer and logs nothing.
TEST(UnattendedDialogs, AttendedRunsPassEverythingThrough) {
    platform::ScriptedDialogs inner;
    inner.buttonAnswers = {DialogButton::Yes};
    std::vector<std::string> log;
    platform::UnattendedDialogs dialogs(inner, [&](const std::string& l) { log.push_back(l); });
    EXPECT_EQ(dialogs.messageBox("Q", "sure?", {DialogButton::Yes, DialogButton::No},
                                 platform::MessageIcon::Question),
              DialogButton::Yes);
    EXPECT_EQ(inner.count("messageBox"), 1);
    EXPECT_TRUE(log.empty());
}

}  // namespace
