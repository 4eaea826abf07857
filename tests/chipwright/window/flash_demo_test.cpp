// The flash demo's steps in the README, in the window against the simulated
// ZX-K3, with the loader image and sample firmware the build made.

#include "window_fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <iterator>

namespace chipwright::test {
namespace {

// Reads a file the build placed in DEMO_FLASH_DIR whole, in binary. A missing file gives an empty
// string, which the test checks for.
std::string Built(const std::string& name) {
    std::ifstream in(std::string(DEMO_FLASH_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using FlashDemoTest = WindowTest;

// The buttons are clicked in this order, and each must already be enabled when its turn comes. The
// sample firmware is then checked at both ends of its range.
TEST_F(FlashDemoTest, ReadmeStepsProgramTheSampleFirmware) {
    sim::ChipSimulator& c = addChip(8);
    const std::string loader = Built("brlfbus4.bin");
    ASSERT_FALSE(loader.empty());
    writeFile("brlfbus4.bin", loader);
    startWith({"3", "-D8"});
    ASSERT_TRUE(form->link().state().connected);
    control<QLineEdit>("Edit16")->setText(
        QString::fromStdString(std::string(DEMO_FLASH_DIR) + "/sample-firmware.mhx"));

    for (const char* button : {"BootRomWriteFileButton", "BootRomCallButton", "FFInitButton",
                               "FFBlankCheckButton", "FFProgFileButton"}) {
        ASSERT_TRUE(control<QPushButton>(button)->isEnabled()) << button;
        control<QPushButton>(button)->click();
    }
    EXPECT_TRUE(logged("Download and programming completed"));
    // The first and last 16 bytes hold text naming their own address. This places the file from
    // 0x0EF800 up to 0x0F07F0 + 16 = 0x0F0800, where the byte must still read 0xFF.
    const std::vector<uint8_t> first = c.memory().read(0x0EF800, 16);
    EXPECT_EQ(std::string(first.begin(), first.end()), "SAMPLE-FW 0EF800");
    const std::vector<uint8_t> last = c.memory().read(0x0F07F0, 16);
    EXPECT_EQ(std::string(last.begin(), last.end()), "SAMPLE-FW 0F07F0");
    EXPECT_EQ(c.memory().read(0x0F0800), 0xFF) << "nothing past the file";
}

}  // namespace
}  // namespace chipwright::test
