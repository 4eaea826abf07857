/*
 * Drives the boot ROM page against a simulated chip with a device 8 command line. One test writes
 * the loader file from the scratch directory into chip RAM. The other runs unattended with no
 * loader file present, so the failure is recorded and the form quits.
 */
#include "window_fixture.h"

#include <QTabWidget>

namespace chipwright::test {
namespace {

using BootRomPageTest = WindowTest;

TEST_F(BootRomPageTest, WriteFileSendsTheLoaderIntoRam) {
    sim::ChipSimulator& c = addChip(8);
    std::string loader(300, '\0');
    // Each byte is i * 13 cut to a char, so the values vary: 0, 13, 26 and so on, with i = 20
    // giving 260, which wraps to 4. A shifted or partial write would then fail the memory
    // comparison.
    for (size_t i = 0; i < loader.size(); ++i) loader[i] = static_cast<char>(i * 13);
    writeFile("brlfbus4.bin", loader);
    startWith({"3", "-D8"});
    ASSERT_TRUE(form->link().state().connected);

    control<QPushButton>("BootRomWriteFileButton")->click();
    // 300 is 0x012C, so the log gives the size in decimal and as four hex digits.
    EXPECT_TRUE(logged("Filesize=300 (0x012C)"));
    EXPECT_TRUE(logged("write finished."));
    // The whole file must sit byte for byte at 0x040000 in chip memory.
    EXPECT_EQ(c.memory().read(0x040000, 300), std::vector<uint8_t>(loader.begin(), loader.end()));
    EXPECT_TRUE(control<QPushButton>("ConnectButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("AbortBtn")->isEnabled());
}

TEST_F(BootRomPageTest, MissingLoaderRecordsCodeFiveAndQuits) {
    addChip(8);
    // No brlfbus4.bin is written here, so the write must fail. -E points the result at res.txt,
    // where code=5 is checked, and -Q lets quitDone become true afterwards.
    startWith({"3", "-D8", "-E" + path("res.txt"), "-Q"});
    ASSERT_TRUE(form->link().state().connected);
    control<QPushButton>("BootRomWriteFileButton")->click();
    EXPECT_TRUE(logged("File open error (brlfbus4.bin) !"));
    // The logged path is the fixture's scratch directory joined with the loader's name.
    EXPECT_TRUE(logged("File tried: " + dir.path().toStdString() + "/brlfbus4.bin"));
    EXPECT_EQ(readFile("res.txt").substr(0, 6), "code=5");
    EXPECT_TRUE(form->quitDone());
}

}  // namespace
}  // namespace chipwright::test
