// The "Automatic" page on virtual time against the chip simulator: the file
// checks of "Automatic Mode", and a whole run as its status page shows it.

#include "chipwright/loader/srecord.h"
#include "sim/chip/loader_image.h"
#include "window_fixture.h"

#include <QTabWidget>

#include <ostream>

namespace chipwright::test {
namespace {

// The program's record is written here, and the memory check reads it back from here.
constexpr uint32_t kProgramAt = 0x0D0000;
// Status images of the eight steps, in run order. A complete run leaves every one shown.
const char* const kStepImages[] = {
    "StatusConnectImage",       "StatusDumpFlashloaderImage", "StatusStartFlashloaderImage",
    "StatusInitFlashmodeImage", "StatusBlankCheckImage",      "StatusFlashEraseImage",
    "StatusProgramFlashImage",  "StatusCallApplicationImage",
};

class AutomaticPageTest : public WindowTest {
protected:
    void writeProgram(const std::vector<uint8_t>& bytes) {
        // The simulator's loader image for 8, the same value these tests give addChip and -D.
        const std::vector<uint8_t> image = sim::loaderImageFor(8);
        writeFile("brlfbus4.bin", std::string(image.begin(), image.end()));
        // One S2 record holding every byte at kProgramAt, then an S8 end record, each line ended
        // with CRLF.
        writeFile("fw.mhx", FormatDataRecord(3, kProgramAt, bytes) + "\r\nS804000000FB\r\n");
    }
    std::vector<std::string> shownImages() const {
        std::vector<std::string> out;
        for (const char* name : kStepImages)
            if (!control<QLabel>(name)->isHidden()) out.push_back(name);
        return out;
    }
    bool tabVisible(int page) const {
        return form->findChild<QTabWidget*>("PageControl1")->isTabVisible(page);
    }
};

TEST_F(AutomaticPageTest, ProgramFileOnTheCommandLineRunsTheWholeChain) {
    addChip(8);
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
    writeProgram(bytes);
    chip->memory().program(0x0E0000, 0x00);  // not blank: a chip erase comes first
    startWith({"3", "-D8", "-C1f4000", "-E" + path("res.txt"), path("fw.mhx")});

    EXPECT_EQ(chip->memory().read(kProgramAt, bytes.size()), bytes);
    // 0xFF at 0x0E0000, which lies outside the written data, shows the erase ran before
    // programming.
    EXPECT_EQ(chip->memory().read(0x0E0000, 1), std::vector<uint8_t>{0xFF});
    EXPECT_EQ(shownImages(),
              std::vector<std::string>(std::begin(kStepImages), std::end(kStepImages)));
    // An empty style sheet means the label was not left red.
    for (const char* label :
         {"StatusConnectLabel", "StatusBlankCheckLabel", "StatusCallApplicationLabel"})
        EXPECT_EQ(control<QLabel>(label)->styleSheet(), "") << label << " stayed red";
    EXPECT_EQ(readFile("res.txt"), "code=0\n");
    EXPECT_TRUE(logged("Launching application"));
    EXPECT_TRUE(logged("COM port closed"));  // AutoDisconnect is checked by default
    EXPECT_FALSE(form->quitDone());          // without -Q the window stays
    EXPECT_FALSE(form->sequencer().autoMode());
    EXPECT_TRUE(tabVisible(kPageFlash));
    EXPECT_TRUE(control<QPushButton>("AutomaticButton")->isEnabled());
    EXPECT_EQ(dialogs.count("messageBox"), 0);
}

TEST_F(AutomaticPageTest, FailingStepEndsTheRunWithItsCodeAndLeavesItsLabelRed) {
    addChip(8);
    writeProgram({1, 2, 3});
    sim::ChipFaults faults;
    // With a refused record, the program step fails and the run leaves code 3.
    faults.refuseRecord = 1;
    chip->setFaults(faults);
    startWith({"3", "-D8", "-E" + path("res.txt"), path("fw.mhx")});
    EXPECT_EQ(readFile("res.txt"), "code=3\n");
    EXPECT_TRUE(logged("Loading ERROR !"));
    EXPECT_EQ(control<QLabel>("StatusProgramFlashLabel")->styleSheet(), "color: red;");
    // The failed step's image stays hidden, while the earlier blank check keeps its image shown.
    EXPECT_TRUE(control<QLabel>("StatusProgramFlashImage")->isHidden());
    EXPECT_FALSE(control<QLabel>("StatusBlankCheckImage")->isHidden());
    EXPECT_FALSE(form->sequencer().autoMode());
    EXPECT_FALSE(logged("Automode finished."));
}

// "Automatic Mode" with a file field that cannot be programmed.
struct FileCase {
    const char* name;
    std::string field;    // "<dir>/" is replaced
    std::string content;  // written to <dir>/given.mhx
    std::string box;      // the box's text
    // Only MissingFile expects pages 1 to 3 to stay hidden.
    bool pagesShown;      // pages 1 to 5 shown afterwards, else 1 to 3 stay hidden
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

const FileCase kFileCases[] = {
    {"EmptyField", "", "", "No file given !", true},
    {"MissingFile", "<dir>/none.mhx", "", "File not found: \"<dir>/none.mhx\"!", false},
    {"EmptyFile", "<dir>/given.mhx", "", "File is empty !", true},
};

class AutomaticFile : public AutomaticPageTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(AutomaticFile, ShowsItsBoxAndConnectsNowhere) {
    const FileCase& c = GetParam();
    addChip(8);
    writeFile("given.mhx", c.content);
    // Started with only -D8, there is no file and no automatic run, so the test drives the page by
    // hand.
    startWith({"-D8"});
    const auto expand = [this](std::string s) {
        // Only the first <dir>/ is replaced; each case text holds at most one.
        if (const size_t at = s.find("<dir>/"); at != std::string::npos)
            s.replace(at, 6, dir.path().toStdString() + "/");
        return s;
    };
    control<QLineEdit>("Edit16")->setText(QString::fromStdString(expand(c.field)));
    // A field that cannot be programmed shows exactly one Automode box and makes no connection.
    // Both buttons stay enabled afterwards.
    control<QPushButton>("AutomaticButton")->click();
    const auto boxes = dialogs.shownOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Automode");
    EXPECT_EQ(boxes[0].text, expand(c.box));
    EXPECT_FALSE(form->link().state().connected);
    EXPECT_FALSE(form->sequencer().autoMode());
    EXPECT_EQ(tabVisible(kPageBootRom), c.pagesShown);
    EXPECT_EQ(tabVisible(kPageFlash), c.pagesShown);
    EXPECT_TRUE(control<QPushButton>("AutomaticButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("Button19")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Files, AutomaticFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chipwright::test
