// The "Flash_Functions" page against the simulated chip: the loader called
// through the boot ROM, Initialize with its blank check, the button states of
// each run state, the sector shapes and the erase boxes.

#include "chipwright/core/device_table.h"
#include "chipwright/window/widget_helpers.h"
#include "platform/text_format.h"
#include "sim/chip/flash_layout.h"
#include "sim/chip/loader_image.h"
#include "window_fixture.h"

#include <QTabWidget>

namespace chipwright::test {
namespace {

// Adds three helpers for the Flash_Functions page: bringing a chip to where its loader runs,
// listing the enabled loader buttons, and reading a sector shape's colour.
class FlashPageTest : public WindowTest {
protected:
    // Connected to a device 8 chip whose boot ROM has called the loader.
    void loaderCalled(const std::vector<int>& dirtySectors = {}, int device = 8) {
        sim::ChipSimulator& c = addChip(device);
        // Each listed sector gets a zero at its first address, which makes it not blank.
        for (const sim::FlashSector& s : sim::flashSectors(c.device()))
            for (int n : dirtySectors)
                if (s.number == n) c.memory().program(s.range.first, 0x00);
        // The image's entry lies at the call address, above the load address on some devices.
        const LoaderSide& l = FindDevice(device)->loader;
        // The offset is the call address minus the load address, both parsed from the device
        // table's hex texts. Equal addresses put the entry at offset 0.
        const uint32_t entry =
            *platform::parseHex32(l.callAddress) - *platform::parseHex32(l.loadAddress);
        // The loader image is generated here for the requested device rather than read from the
        // build.
        const std::vector<uint8_t> image = sim::makeLoaderImage({{device}, entry, "loader"});
        writeFile(l.loaderFile, std::string(image.begin(), image.end()));
        startWith({"3", "-D" + std::to_string(device)});
        ASSERT_TRUE(form->link().state().connected);
        // Writing the file and then calling it through the boot ROM is the order the page needs
        // before Initialize is enabled.
        control<QPushButton>("BootRomWriteFileButton")->click();
        control<QPushButton>("BootRomCallButton")->click();
    }
    // The loader buttons that are enabled, in the page's order.
    std::string enabledButtons() const {
        std::string out;
        for (const char* name :
             {"FFInitButton", "FFBlankCheckButton", "FFChipEraseButton", "FFSectorEraseButton",
              "FFProgFileButton", "FFProgWordButton", "FFReadButton", "FFReadFileButton",
              "FFAutodetectButton", "FFCallButton", "Button17"})
            if (control<QPushButton>(name)->isEnabled()) out += std::string(name) + " ";
        return out;
    }
    QColor shape(int n) const {
        // Shapes are QFrames named Sec followed by the sector number, and ShapeColour reads the
        // colour painted on one.
        return ShapeColour(control<QFrame>(QString("Sec%1").arg(n).toLatin1().constData()));
    }
};

TEST_F(FlashPageTest, InitializeEnabledOnlyAfterTheBootRomCall) {
    addChip(8);
    startWith({"3", "-D8"});
    EXPECT_EQ(enabledButtons(), "");
    // The window and chip are dropped so that loaderCalled can build both again from scratch.
    form.reset();
    chip.reset();
    loaderCalled();
    EXPECT_EQ(enabledButtons(), "FFInitButton ");
}

// With sector 4 dirty, Initialize reports the loader version and runs the blank check. The erase
// box then shows 4, and each shape is painted: white for a sector the device lacks, green for
// blank, red with a tooltip for not blank.
TEST_F(FlashPageTest, InitializeRunsTheBlankCheckAndPaintsTheShapes) {
    loaderCalled({4});
    control<QPushButton>("FFInitButton")->click();
    EXPECT_TRUE(logged("Flashloader version: FLASHLOADER V2.3"));
    EXPECT_TRUE(logged("Blank Check finished"));
    EXPECT_EQ(text("FFSectorErase_NoEdit"), "4");
    EXPECT_EQ(control<QLabel>("Label17")->text(), "Flash NOT blank !");
    EXPECT_EQ(shape(1), QColor(Qt::white));  // not on the chip
    EXPECT_EQ(shape(3), QColor(Qt::green));
    EXPECT_EQ(shape(4), QColor(Qt::red));
    EXPECT_EQ(control<QFrame>("Sec4")->toolTip(), "not blank");
    // Flash mode: everything but Initialize, which waits for the next boot-ROM call.
    EXPECT_EQ(enabledButtons(),
              "FFBlankCheckButton FFChipEraseButton FFSectorEraseButton FFProgFileButton "
              "FFProgWordButton FFReadButton FFReadFileButton FFAutodetectButton FFCallButton "
              "Button17 ");
    EXPECT_FALSE(control<QPushButton>("AbortBtn")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("QuitButton")->isEnabled());
}

// Both answers are tried in turn on the same dirty sector. Cancel leaves it red with no erase
// logged. OK erases it, and the check repaints it green. Afterwards the flash reads blank and the
// erase box shows 1.
TEST_F(FlashPageTest, SectorEraseAsksThenErasesAndChecksAgain) {
    loaderCalled({4});
    control<QPushButton>("FFInitButton")->click();
    struct Case {
        const char* name;
        platform::DialogButton answer;
        bool erased;
    };
    for (const Case& c : {Case{"cancel", platform::DialogButton::Cancel, false},
                          Case{"ok", platform::DialogButton::Ok, true}}) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        dialogs.buttonAnswers = {c.answer};
        control<QPushButton>("FFSectorEraseButton")->click();
        ASSERT_EQ(dialogs.count("messageBox"), 1);
        EXPECT_EQ(dialogs.shownOf("messageBox")[0].caption, "Sector Erase");
        EXPECT_EQ(logged("Sector erase successful"), c.erased);
        EXPECT_EQ(shape(4), c.erased ? QColor(Qt::green) : QColor(Qt::red));
    }
    EXPECT_EQ(control<QLabel>("Label17")->text(), "Flash is blank");
    EXPECT_EQ(text("FFSectorErase_NoEdit"), "1");
}

// Device 18 enables only Initialize at first. Initialize runs without the blank check and then
// enables just three buttons.
TEST_F(FlashPageTest, Device18GetsNoBlankCheckAndTheReducedButtons) {
    loaderCalled({}, 18);
    ASSERT_EQ(enabledButtons(), "FFInitButton ");
    control<QPushButton>("FFInitButton")->click();
    EXPECT_TRUE(logged("Flash mode activated (\">\" received)"));
    EXPECT_FALSE(logged("Checking..."));
    EXPECT_EQ(enabledButtons(), "FFChipEraseButton FFProgFileButton Button17 ");
}

// Cancelling the chip erase box sends no erase and keeps the button enabled. A second click
// answered OK erases the chip, turns sector 4 green and leaves Disconnect enabled.
TEST_F(FlashPageTest, ChipEraseCancelledSendsNothing) {
    loaderCalled({4});
    control<QPushButton>("FFInitButton")->click();
    chip->clearLog();
    dialogs.buttonAnswers = {platform::DialogButton::Cancel};
    control<QPushButton>("FFChipEraseButton")->click();
    ASSERT_EQ(dialogs.count("messageBox"), 1);
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].caption, "Chip Erase");
    EXPECT_FALSE(logged("Chip erase in process..."));
    EXPECT_TRUE(control<QPushButton>("FFChipEraseButton")->isEnabled());
    dialogs.buttonAnswers = {platform::DialogButton::Ok};
    control<QPushButton>("FFChipEraseButton")->click();
    EXPECT_TRUE(logged("Chip-erase successful"));
    EXPECT_EQ(shape(4), QColor(Qt::green));
    EXPECT_TRUE(control<QPushButton>("DisconnectButton")->isEnabled());
}

TEST_F(FlashPageTest, DisconnectDuringABlankCheckLeavesTheButtonsOff) {
    loaderCalled();
    control<QPushButton>("FFInitButton")->click();
    // The chip stalls on the command b, so the blank check hangs until the disconnect queued at
    // 300 ms on the virtual clock closes the port. After that no loader button remains enabled.
    sim::ChipFaults f;
    f.stalledCommands = "b";
    chip->setFaults(f);
    runtime.callAfter(300, [this] { control<QPushButton>("DisconnectButton")->click(); });
    control<QPushButton>("FFBlankCheckButton")->click();
    EXPECT_TRUE(logged("COM port closed"));
    EXPECT_EQ(enabledButtons(), "");
}

TEST_F(FlashPageTest, CallLeavesOnlyReadToFile) {
    loaderCalled();
    control<QPushButton>("FFInitButton")->click();
    // After a call to 1f4000, only Read File stays enabled.
    control<QLineEdit>("FFCall_AddrEdit")->setText("1f4000");
    control<QPushButton>("FFCallButton")->click();
    EXPECT_TRUE(logged("call initiated"));
    EXPECT_EQ(enabledButtons(), "FFReadFileButton ");
}

TEST_F(FlashPageTest, ReadDumpsIntoTheLogAndTheFile) {
    loaderCalled();
    control<QPushButton>("FFInitButton")->click();
    control<QLineEdit>("FFRead_AddrEdit")->setText("0C0000");
    // With CB_readhex checked, the read goes to the log and also to dump.hex, which holds a line
    // at 0C0010 as well.
    control<QCheckBox>("CB_readhex")->setChecked(true);
    control<QPushButton>("FFReadButton")->click();
    EXPECT_TRUE(loggedStartingWith("0C0000: FF FF"));
    EXPECT_NE(readFile("dump.hex").find("0C0010: FF"), std::string::npos);
}

}  // namespace
}  // namespace chipwright::test
