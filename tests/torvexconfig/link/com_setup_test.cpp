/*
 * Tests the torque-meter COM set-up dialog on a world that has ports COM1, COM3 and COM7 and an
 * optional conf.txt. The file holds three CRLF-terminated numbers. The first is an index into the
 * port list and the second is the port number used for opening, counted from zero (COM7 is 6). The
 * third sets what the baud combo shows (6 shows 9600), while the line itself still runs at 19200.
 * The tests cover a missing file, a stale index, an unreadable file, OK versus Abort, and the
 * limits on buffer sizes.
 */
#include "harness.h"
#include "torvexconfig/link/com_setup_dialog.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

using torvex::TFormCOMSetup;

namespace {

struct ComSetupTest : ::testing::Test {
    TorvexWorld world;
    void SetUp() override {
        // Gaps in the numbering keep list indexes 0, 1, 2 apart from port numbers 0, 2, 6.
        for (int com : {1, 3, 7}) world.serial.addEmptyPort(com);  // list: COM1, COM3, COM7
    }
    // The dialog reads conf.txt while it is built, so tests write the file before calling this;
    // ctx keeps the context alive after the call returns.
    std::unique_ptr<TFormCOMSetup> create() {
        ctx = std::make_unique<torvex::AppContext>(world.context());
        return std::make_unique<TFormCOMSetup>(*ctx, TFormCOMSetup::kTorqueMeterPort);
    }
    std::unique_ptr<torvex::AppContext> ctx;
};

}  // namespace

TEST_F(ComSetupTest, WithoutFileSecondEntryIsSelectedButCom1IsUsed) {
    auto dialog = create();
    EXPECT_EQ(dialog->ComboBoxPort->count(), 3);
    // The list selects its second entry, COM3, while PortNumber 0 means COM1: selection and port
    // in use are separate values.
    EXPECT_EQ(dialog->ComboBoxPort->currentText(), "COM3");
    EXPECT_EQ(dialog->PortNumber, 0);
    EXPECT_EQ(dialog->ComboBoxBaudrate->currentText(), "19200");
    EXPECT_FALSE(dialog->ComboBoxBaudrate->isEnabled());
}

TEST_F(ComSetupTest, FileIsReadAndStaleListIndexLeavesNoSelection) {
    world.writeFile("conf.txt", "5\r\n6\r\n6\r\n");
    auto dialog = create();
    // Index 5 points past the three entries, so nothing is selected.
    EXPECT_EQ(dialog->ComboBoxPort->currentIndex(), -1);
    EXPECT_EQ(dialog->PortNumber, 6) << "line 2 is still used for opening";
    EXPECT_EQ(dialog->ComboBoxBaudrate->currentText(), "9600");
    EXPECT_EQ(dialog->LineSettings.baud, 19200);
}

TEST_F(ComSetupTest, UnreadableFileIsReportedAndDefaultsUsed) {
    world.writeFile("conf.txt", "one\r\ntwo\r\n");
    auto dialog = create();
    ASSERT_EQ(world.dialogs.count("message"), 1);
    EXPECT_NE(world.dialogs.shownOf("message")[0].text.find("conf.txt"), std::string::npos);
    EXPECT_EQ(dialog->PortNumber, 0);
    // After the error the list falls back to its second entry, as it does when there is no file.
    EXPECT_EQ(dialog->ComboBoxPort->currentIndex(), 1);
}

TEST_F(ComSetupTest, OkWritesTheFileAbortRestores) {
    auto dialog = create();
    dialog->show();
    dialog->ComboBoxPort->setCurrentIndex(2);  // COM7
    dialog->ButtonOkClick();
    EXPECT_EQ(dialog->PortNumber, 6);
    // Written as list index 2, port 6 (COM7) and the third value 8.
    EXPECT_EQ(world.readFile("conf.txt"), "2\r\n6\r\n8\r\n");

    dialog->show();
    dialog->ComboBoxPort->setCurrentIndex(0);
    dialog->ButtonAbortClick();
    // Abort puts back the selection that OK last accepted.
    EXPECT_EQ(dialog->ComboBoxPort->currentText(), "COM7");
    EXPECT_EQ(world.readFile("conf.txt"), "2\r\n6\r\n8\r\n");
}

TEST_F(ComSetupTest, OkWithoutSelectionIsRefused) {
    world.writeFile("conf.txt", "9\r\n2\r\n8\r\n");
    auto dialog = create();
    dialog->show();
    dialog->ButtonOkClick();
    EXPECT_EQ(world.dialogs.count("message"), 1);
    EXPECT_TRUE(dialog->isVisible());
    // A refused OK leaves the file exactly as it was.
    EXPECT_EQ(world.readFile("conf.txt"), "9\r\n2\r\n8\r\n");
}

TEST_F(ComSetupTest, BufferSizesStayPowersOfTwoWithinLimits) {
    auto dialog = create();
    dialog->RecvBufferSize = 524288;
    dialog->SpinButton1UpClick();
    // Sizes double on each step: 524288 becomes 1048576, which is the upper limit, so a second
    // step stays there.
    EXPECT_EQ(dialog->RecvBufferSize, 1048576);
    dialog->SpinButton1UpClick();
    EXPECT_EQ(dialog->RecvBufferSize, 1048576);
    dialog->XmitBufferSize = 1;
    dialog->SpinButton2DownClick();
    // The lower limit is 1; stepping down from 1 changes neither the value nor the shown text.
    EXPECT_EQ(dialog->XmitBufferSize, 1);
    EXPECT_EQ(dialog->EditBufT->text(), "1");
    // At the maximum the up button is disabled.
    EXPECT_FALSE(dialog->findChild<QToolButton*>("SpinButton1Up")->isEnabled());
}
