/*
 * Checks that the program's settings round-trip through an INI file kept in a fresh temporary
 * directory for each test. The fixture creates that directory with work and user subdirectories
 * and deletes it on tear-down. A test either lets WriteSettings produce the file or writes it by
 * hand. It then reads the file back with ReadSettings, passing the program directory, which is the
 * fallback for paths. A last test covers how the stored baud rate index is adjusted at start-up.
 */
#include "chipwright/core/settings.h"

#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace chipwright {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test's name give each test its own directory. remove_all clears
        // anything left by an earlier run before the subdirectories are made.
        dir_ = fs::temp_directory_path() /
               ("chipwright-settings-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
        fs::create_directories(dir_ / "user");
        path_ = (dir_ / kSettingsFileName).string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the text exactly as given, so hand-made files can use any section case and CRLF line
    // endings.
    void WriteFile(const std::string& text) { std::ofstream(path_) << text; }
    std::string ProgramDir() const { return dir_.string(); }

    fs::path dir_;
    std::string path_;
};

// With no file, both paths fall back to the program directory, the signal lines to none, and the
// remaining fields to the defaults checked below.
TEST_F(SettingsFile, MissingFileGivesDefaults) {
    platform::IniFile ini(path_);
    const ChipwrightSettings s = ReadSettings(ini, ProgramDir());
    EXPECT_EQ(s.progFile, "");
    EXPECT_EQ(s.workPath, ProgramDir());
    EXPECT_EQ(s.userPath, ProgramDir());
    EXPECT_EQ(s.resetTime, "10");
    EXPECT_EQ(s.lines.online, kLineNone);  // "NONE" replaces the window's DTR / RTS
    EXPECT_EQ(s.lines.reset, kLineNone);
    EXPECT_EQ(s.attempts, "30");
    EXPECT_EQ(s.comPort, "1");
    EXPECT_FALSE(s.usbBaudrates);
    EXPECT_TRUE(s.blockTransfer);
    EXPECT_EQ(s.baudrateIndex, 0);
    EXPECT_EQ(s.deviceCode, 0);
    EXPECT_FALSE(s.extFlash.enable);
    EXPECT_FALSE(s.extFlash.chipSelect[0]);
    EXPECT_EQ(s.extFlash.awr[6], "");
}

TEST_F(SettingsFile, RoundTrip) {
    ChipwrightSettings out;
    out.progFile = "/data/fw 1.mhx";
    out.workPath = (dir_ / "work").string();
    out.userPath = (dir_ / "user").string();
    out.resetTime = "25";
    out.lines = {kLineRts, kLineDtr};
    out.attempts = "40";
    out.comPort = "3";
    out.usbBaudrates = true;
    out.blockTransfer = false;
    out.baudrateIndex = 6;
    out.deviceCode = 8;
    out.extFlash.enable = true;
    out.extFlash.chipSelect[2] = true;
    out.extFlash.chipErase[2] = true;
    out.extFlash.asr[2] = "0040";
    out.extFlash.acr[2] = "8822";
    out.extFlash.awr[2] = "3F2F";
    {
        platform::IniFile ini(path_);
        ASSERT_TRUE(WriteSettings(ini, out).ok());
    }
    platform::IniFile ini(path_);
    const ChipwrightSettings in = ReadSettings(ini, ProgramDir());
    EXPECT_EQ(in.progFile, out.progFile);
    EXPECT_EQ(in.workPath, out.workPath);
    EXPECT_EQ(in.userPath, out.userPath);
    EXPECT_EQ(in.resetTime, "25");
    EXPECT_EQ(in.lines.online, kLineRts);
    EXPECT_EQ(in.lines.reset, kLineDtr);
    EXPECT_EQ(in.attempts, "40");
    EXPECT_EQ(in.comPort, "3");
    EXPECT_TRUE(in.usbBaudrates);
    EXPECT_FALSE(in.blockTransfer);
    EXPECT_EQ(in.baudrateIndex, 6);
    EXPECT_EQ(in.deviceCode, 8);
    EXPECT_TRUE(in.extFlash.enable);
    EXPECT_TRUE(in.extFlash.chipSelect[2]);
    EXPECT_FALSE(in.extFlash.chipSelect[1]);
    EXPECT_TRUE(in.extFlash.chipErase[2]);
    EXPECT_EQ(in.extFlash.asr[2], "0040");
    EXPECT_EQ(in.extFlash.acr[2], "8822");
    EXPECT_EQ(in.extFlash.awr[2], "3F2F");
    // Raw reads of the same file: unchecked chip selects are stored as the text FALSE, and signal
    // lines by name.
    EXPECT_EQ(ini.readString("EFLASH", "CS0", ""), "FALSE");
    EXPECT_EQ(ini.readString("SIGNAL", "ONLINE", ""), "RTS");
}

TEST_F(SettingsFile, NoSelectionIsWrittenAsItsMarkers) {
    ChipwrightSettings out;
    // -1 for no baud rate is stored as it stands, while device code 30 is expected to be stored
    // under DEVICE ID as 10.
    out.baudrateIndex = -1;
    out.deviceCode = 30;
    platform::IniFile ini(path_);
    ASSERT_TRUE(WriteSettings(ini, out).ok());
    EXPECT_EQ(ini.readInteger("PORT", "Baudrate", 0), -1);
    EXPECT_EQ(ini.readInteger("DEVICE", "ID", 0), 10);
}

TEST_F(SettingsFile, HandWrittenFile) {
    // Sections come in mixed case ([progfile], [Signal], [config]) with CRLF endings, and the
    // reader still finds them. WorkPath names a missing directory, USB_BAUDRATES has the
    // non-boolean value x, and BLOCK_TRANSFER=0 is read as false.
    WriteFile(
        "[progfile]\r\nname=fw.mhx\r\nWorkPath=/no/such/dir\r\nUSERPATH=" +
        (dir_ / "user").string() +
        "\r\n[Signal]\r\nONLINE=RTS\r\nRESET=RTS DTR\r\n[config]\r\nATTEMPTS=5\r\n"
        "USB_BAUDRATES=x\r\nBLOCK_TRANSFER=0\r\n[DEVICE]\r\nID=13\r\n[EFLASH]\r\nENABLE=TRUE\r\n");
    platform::IniFile ini(path_);
    const ChipwrightSettings s = ReadSettings(ini, ProgramDir());
    EXPECT_EQ(s.progFile, "fw.mhx");
    EXPECT_EQ(s.workPath, ProgramDir());  // the directory does not exist
    EXPECT_EQ(s.userPath, (dir_ / "user").string());
    // ONLINE=RTS moves RESET off RTS; RESET "RTS DTR" applies both in turn:
    // RTS takes the line back from ONLINE, then DTR.
    EXPECT_EQ(s.lines.online, kLineNone);
    EXPECT_EQ(s.lines.reset, kLineDtr);
    EXPECT_EQ(s.attempts, "5");
    EXPECT_FALSE(s.usbBaudrates);
    EXPECT_FALSE(s.blockTransfer);
    // A device ID in the file is taken as written.
    EXPECT_EQ(s.deviceCode, 13);
    // A lone ENABLE checks no chip select and no chip erase.
    EXPECT_TRUE(s.extFlash.enable);
    for (int n = 0; n < kChipSelectCount; ++n) {
        EXPECT_FALSE(s.extFlash.chipSelect[n]);
        EXPECT_FALSE(s.extFlash.chipErase[n]);
        EXPECT_EQ(s.extFlash.asr[n], "");
    }
}

TEST(StartupBaudrateIndex, UsbItemsNeedUsbRates) {
    // Without USB rates, indexes 5 and 6 drop to 4 while 3 is kept. With USB rates, 6 is kept, -1
    // passes through as no selection, and 7 is out of range and becomes -1.
    EXPECT_EQ(StartupBaudrateIndex(6, false), 4);
    EXPECT_EQ(StartupBaudrateIndex(5, false), 4);
    EXPECT_EQ(StartupBaudrateIndex(6, true), 6);
    EXPECT_EQ(StartupBaudrateIndex(3, false), 3);
    EXPECT_EQ(StartupBaudrateIndex(-1, false), -1);
    EXPECT_EQ(StartupBaudrateIndex(7, true), -1);
}

}  // namespace
}  // namespace chipwright
