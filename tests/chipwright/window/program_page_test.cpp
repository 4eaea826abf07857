// Programming from the window and the "External Flash" page, on virtual time
// against the chip simulator.

#include "chipwright/loader/srecord.h"
#include "sim/chip/loader_image.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QTabWidget>

namespace chipwright::test {
namespace {

// Adds to WindowTest a start that leaves the loader running at its prompt, plus a shortcut for
// typing into a named line edit.
class ProgramPageTest : public WindowTest {
protected:
    // Connected, the loader written and called, at its prompt: what
    // Initialize leaves behind.
    void startInFlashMode(std::vector<std::string> arguments) {
        // The image comes from the simulator's loader image for the same device code 8 and is
        // saved under the loader file name the window shows, in the scratch directory.
        addChip(8);
        const std::vector<uint8_t> image = sim::loaderImageFor(8);
        writeFile("brlfbus4.bin", std::string(image.begin(), image.end()));
        startWith(std::move(arguments));
        // The arguments must name port 3 so that start-up connects. A failed ASSERT here returns
        // only from this helper, so the calling test goes on from whatever state was reached.
        ASSERT_TRUE(form->link().state().connected);
        control<QPushButton>("BootRomWriteFileButton")->click();
        control<QPushButton>("BootRomCallButton")->click();
        // The check on chip->program() relies on this wait: the call address has to be sent before
        // the simulator runs a program.
        form->link().WaitUntilSent();  // the call address is on its way
        ASSERT_TRUE(chip->program() != nullptr);
        // A carriage return asks the loader for its prompt; '>' must come back within the 1000
        // given to ReadCharWait, or the start fails.
        ASSERT_TRUE(form->link().SendByte('\r'));
        const auto prompt = form->link().ReadCharWait(1000);
        ASSERT_TRUE(prompt && *prompt == '>');
        // Enabled by hand so the tests can click it from this state.
        control<QPushButton>("FFProgFileButton")->setEnabled(true);
    }
    void setText(const char* name, const std::string& value) {
        control<QLineEdit>(name)->setText(QString::fromStdString(value));
    }
};

// With -VERIFY on the command line the checkbox starts checked, and a single Prog File click must
// download, verify and blank-check the flash.
TEST_F(ProgramPageTest, ProgFileProgramsTheFileAndVerifiesOnRequest) {
    startInFlashMode({"3", "-D8", "-VERIFY"});
    EXPECT_TRUE(control<QCheckBox>("VerifyCheckBox")->isChecked());
    std::string file;
    std::vector<uint8_t> data;
    // Four records of 16 bytes, filled with 0x10, 0x11, 0x12 and 0x13, land at 0C0000, 0C0010,
    // 0C0020 and 0C0030. That is 64 bytes in all, the count the verify line reports.
    for (int i = 0; i < 4; ++i) {
        const std::vector<uint8_t> bytes(16, static_cast<uint8_t>(0x10 + i));
        data.insert(data.end(), bytes.begin(), bytes.end());
        file += FormatDataRecord(3, 0x0C0000 + 16 * i, bytes) + "\r\n";
    }
    // An end record follows the data records; data holds the same bytes in the same order for the
    // memory comparison.
    writeFile("app.mhx", file + "S804000000FB\r\n");
    setText("Edit16", path("app.mhx"));  // mirrored into the Flash page's field
    EXPECT_EQ(text("FFProgFile_FileEdit"), path("app.mhx"));

    // One click does the whole run; the lines below come from the download, the verify requested
    // by -VERIFY and the blank check that follows.
    control<QPushButton>("FFProgFileButton")->click();
    EXPECT_EQ(chip->memory().read(0x0C0000, data.size()), data);
    EXPECT_TRUE(logged("Download and programming completed"));
    EXPECT_TRUE(logged("Verify OK: 64 bytes"));
    EXPECT_TRUE(logged("Blank Check finished"));  // an interactive run looks at the flash again
    EXPECT_EQ(control<QLineEdit>("FFSectorErase_NoEdit")->text(), "3");  // 0C0000 is sector 3
    // After the run the window is back to idle: Connect and Prog File are enabled again, and Abort
    // is disabled.
    EXPECT_TRUE(control<QPushButton>("ConnectButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("FFProgFileButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("AbortBtn")->isEnabled());
}

// The address field C0010 is widened to six digits and the pattern 234 to four, so the loader is
// asked for word 0234 at 0C0010.
TEST_F(ProgramPageTest, ProgWordProgramsOneWordPaddedToTheDevicesWidths) {
    startInFlashMode({"3", "-D8"});  // 16-bit words, 6-digit addresses
    control<QPushButton>("FFProgWordButton")->setEnabled(true);
    setText("FFProgWord_AddrEdit", "C0010");
    setText("FFProgWord_PatternEdit", "234");
    control<QPushButton>("FFProgWordButton")->click();
    EXPECT_TRUE(logged("Programming successful"));
    EXPECT_TRUE(logged("Blank Check finished"));
    // The word is stored high byte first: 0x02 at 0C0010, 0x34 at 0C0011.
    EXPECT_EQ(chip->memory().read(0x0C0010, 2), (std::vector<uint8_t>{0x02, 0x34}));
    bool sent = false;
    // The simulator's request log holds one line per loader request; one of them must name this
    // exact word and address.
    for (const std::string& line : chip->requestLog())
        sent = sent || line == "loader: word 0234 at 0C0010 programmed";
    EXPECT_TRUE(sent);
}

// Even with -Q, a failed Prog File click outside automatic mode records code 6 in res.txt and
// leaves the window running; in AutomaticEnd the run ends instead.
TEST_F(ProgramPageTest, AMissingFileRecordsCodeSixWithoutQuitting) {
    startInFlashMode({"3", "-D8", "-E" + path("res.txt"), "-Q"});
    setText("FFProgFile_FileEdit", path("nowhere.mhx"));
    control<QPushButton>("FFProgFileButton")->click();
    EXPECT_TRUE(logged("file not found: " + path("nowhere.mhx")));
    EXPECT_EQ(readFile("res.txt").substr(0, 6), "code=6");
    EXPECT_FALSE(form->quitDone());
}

// The end of an unattended automatic run: code 0 after a completed download,
// the failure's code otherwise; either way the run ends.
struct AutoEndCase {
    const char* name;
    // Copied into ChipFaults.refuseRecord once the loader is running; the Completed case keeps 0.
    int refuseRecord;
    // Expected first six characters of res.txt.
    const char* code;
    // Whether StatusProgramFlashImage ends up shown.
    bool programmed;
    // A line the log must contain at the end.
    const char* line;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const AutoEndCase& c, std::ostream* os) {
    *os << c.name;
}

class AutomaticEnd : public ProgramPageTest, public ::testing::WithParamInterface<AutoEndCase> {};

// Faults are set only after startInFlashMode, so writing and calling the loader run without them.
// The file holds a single 3-byte record and no end record.
TEST_P(AutomaticEnd, TheRunEndsWithTheDownloadsCode) {
    const AutoEndCase c = GetParam();
    startInFlashMode({"3", "-D8", "-E" + path("res.txt"), "-Q"});
    sim::ChipFaults faults;
    faults.refuseRecord = c.refuseRecord;
    chip->setFaults(faults);
    writeFile("app.mhx", FormatDataRecord(3, 0x0C0000, {1, 2, 3}) + "\r\n");
    setText("FFProgFile_FileEdit", path("app.mhx"));
    // Turning automatic mode on before the click makes the download part of an automatic run.
    // Whatever the outcome, that run ends by writing the code, quitting the window and switching
    // automatic mode off.
    form->sequencer().setAutoMode(true);
    control<QPushButton>("FFProgFileButton")->click();
    EXPECT_TRUE(logged(c.line));
    EXPECT_EQ(readFile("res.txt").substr(0, 6), c.code);
    EXPECT_TRUE(form->quitDone());
    EXPECT_FALSE(form->sequencer().autoMode());
    // isHidden is negated so the value reads as "shown".
    EXPECT_EQ(!control<QLabel>("StatusProgramFlashImage")->isHidden(), c.programmed);
}

// The lambda names each instance after its case, so the instances end in /Completed and
// /RecordRefused.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AutomaticEnd,
    ::testing::Values(AutoEndCase{"Completed", 0, "code=0", true, "Automode finished."},
                      AutoEndCase{"RecordRefused", 1, "code=3", false, "Loading ERROR !"}),
    [](const ::testing::TestParamInfo<AutoEndCase>& info) { return info.param.name; });

// No loader start is needed here. The queued file answer is what the next file dialog returns, and
// Button19 copies it into both program-file fields and its directory into Edit21; sub.mhx lies in
// the scratch directory, so Edit21 becomes that directory.
TEST_F(ProgramPageTest, BrowseFillsBothFileFieldsAndTheUserDirectory) {
    addChip(8);
    startWith({});
    dialogs.fileAnswers.push_back(path("sub.mhx"));
    control<QPushButton>("Button19")->click();
    EXPECT_EQ(text("Edit16"), path("sub.mhx"));
    EXPECT_EQ(text("FFProgFile_FileEdit"), path("sub.mhx"));
    EXPECT_EQ(text("Edit21"), dir.path().toStdString());
}

// ---- External Flash --------------------------------------------------------------------

struct ExtCase {
    const char* name;
    // When true, CB_ExtFlash_enable is clicked.
    bool enable;
    int chipSelect;  // -1: none
    // Clicks CE<chipSelect>, so it needs a chipSelect of 0 or more.
    bool erase;
    std::vector<std::string> firstWrites;  // "write ..." lines of the chip, address and size
    // Number of writes expected before the page's own byte; firstWrites gives only the leading
    // ones.
    size_t writeCount;
    // Expected texts of the CSEnable and CSErase fields afterwards.
    const char* csEnable;
    const char* csErase;
};

void PrintTo(const ExtCase& c, std::ostream* os) {
    *os << c.name;
}

class ExternalFlashPage : public WindowTest, public ::testing::WithParamInterface<ExtCase> {};

// A 16-bit device is connected with no loader started. The byte write must set the bus registers
// from the page's settings before writing its own byte.
TEST_P(ExternalFlashPage, WriteByteWritesTheBusRegistersFirst) {
    const ExtCase c = GetParam();
    addChip(16);
    startWith({"3", "-D16"});
    ASSERT_TRUE(form->link().state().connected);
    if (c.enable) control<QCheckBox>("CB_ExtFlash_enable")->click();
    if (c.chipSelect >= 0)
        control<QCheckBox>(("CS" + std::to_string(c.chipSelect)).c_str())->click();
    if (c.erase) control<QCheckBox>(("CE" + std::to_string(c.chipSelect)).c_str())->click();
    // Without a settings file the register fields start empty.
    control<QLineEdit>("ASR0")->setText("0100");
    control<QLineEdit>("ACR0")->setText(" 8820");
    control<QLineEdit>("AWR0")->setText("3378");
    // Clearing the request log here leaves only the requests of the coming byte write to count.
    chip->clearLog();

    control<QPushButton>("BootRomWriteByteButton")->click();
    std::vector<std::string> writes;
    for (const std::string& line : chip->requestLog())
        if (line.rfind("write ", 0) == 0) writes.push_back(line.substr(6, 17));
    // At least one write more than the expected prefix, so the slice below stays in range and a
    // final write is left over.
    ASSERT_GE(writes.size(), c.firstWrites.size() + 1);
    EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + c.firstWrites.size()),
              c.firstWrites);
    EXPECT_EQ(writes.size(), c.writeCount + 1);  // then the page's own byte
    // The field holds six hex digits and the chip logs eight, so two leading zeros are added:
    // 03FFF0 would compare as 0003FFF0.
    EXPECT_EQ(writes.back().substr(0, 8), text("BootRomWriteByte_AddrEdit").insert(0, 2, '0'));
    EXPECT_EQ(text("CSEnable"), c.csEnable);
    EXPECT_EQ(text("CSErase"), c.csErase);
}

// Cs0WithErase expects three 2-byte writes ahead of the same three 1-byte writes that OnlyCs3
// begins with, and 18 writes against 15 before the byte.
INSTANTIATE_TEST_SUITE_P(
    Settings, ExternalFlashPage,
    ::testing::Values(ExtCase{"Disabled", false, -1, false, {"00000680, 1 byte,"}, 1, "00", "0"},
                      ExtCase{"Cs0WithErase",
                              true,
                              0,
                              true,
                              {"00000640, 2 bytes", "00000642, 2 bytes", "00000660, 2 bytes",
                               "00000680, 1 byte,", "0002FFFD, 1 byte,", "00000D80, 1 byte,"},
                              18,
                              "01",
                              "01"},
                      ExtCase{"OnlyCs3",
                              true,
                              3,
                              true,
                              {"00000680, 1 byte,", "0002FFFD, 1 byte,", "00000D80, 1 byte,"},
                              15,
                              "00",
                              "00"}),
    [](const ::testing::TestParamInfo<ExtCase>& info) { return info.param.name; });

// The enable box gates the area controls. Only the checked chip select's fields open, all of them
// turn off when the box is cleared, and checking it again reopens those of CS2 but not CS1.
TEST_F(ProgramPageTest, EnableRestoresEachAreaByItsOwnChipSelect) {
    addChip(16);
    startWith({});
    auto* enable = control<QCheckBox>("CB_ExtFlash_enable");
    enable->click();
    control<QCheckBox>("CS2")->click();
    EXPECT_TRUE(control<QLineEdit>("ASR2")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>("ASR1")->isEnabled());
    enable->click();
    for (const char* name : {"CS0", "CS2", "CE2"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(control<QLineEdit>("AWR2")->isEnabled());
    enable->click();
    EXPECT_TRUE(control<QCheckBox>("CE2")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>("AWR2")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>("CE1")->isEnabled());
}

}  // namespace
}  // namespace chipwright::test
