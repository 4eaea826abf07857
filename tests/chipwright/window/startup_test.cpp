/*
 * Checks what the window does with each command line at start: which lines it logs, which device
 * the list shows, whether a result file is written and with what code, whether the window quits,
 * and what some fields hold. Each StartCase row runs through one parameterized test. That test
 * expands "<dir>" to the scratch directory in arguments, expected lines and field values, attaches
 * an answering or silent chip on port 3 when asked, and starts the window. A few separate tests
 * check single start-ups that a row cannot describe.
 */
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>

#include <utility>

namespace chipwright::test {
namespace {

// None attaches no simulator; Answering and Silent both attach a device-8 chip, and Silent sets
// its silent fault.
enum class Chip { None, Answering, Silent };

// One start of the program: its parameters ("<dir>" is the scratch directory)
// and what the window shows afterwards.
struct StartCase {
    const char* name;
    std::vector<std::string> args;
    Chip chip;
    std::vector<std::string> logged;     // a line ending in "*" matches as a prefix
    std::vector<std::string> notLogged;  // prefixes
    std::string device;                  // text of the device list
    std::string resultFile;              // expected content; empty: no file
    // True means quitDone must be set and the window hidden; false means neither.
    bool quits;
    // Line-edit names and their expected texts, with "<dir>" expanded.
    std::vector<std::pair<const char*, std::string>> fields;
};
// Test names and failures show the case by its name, not as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

// Board TK is what the list shows when no device option took effect, and ZX-K3 after -D8. "opening
// port" among the unlogged prefixes marks starts that never open the port, even with "3" among the
// arguments, as with a .mhx file or a bad option before it. 10 is not taken as a port, so
// ComPortEdit keeps 1. The extension check treats .MHX as illegal and records code 1.
const StartCase kCases[] = {
    {"PortAndDeviceConnect",
     {"3", "-D8"},
     Chip::Answering,
     {"opening port", "COM 3 open", "Sending start characters...", "Connection OK.",
      "Reading ChipID...", "0x*"},
     {"There was no reply !"},
     "ZX-K3",
     "",
     false,
     {{"BootRomWriteFile_FileEdit", "brlfbus4.bin"}, {"BootRomWriteFile_AddrEdit", "040000"}}},
    {"SilentChipRecordsNoReplyAndQuits",
     {"3", "-D8", "-E<dir>/res.txt", "-Q"},
     Chip::Silent,
     {"Log file : <dir>/res.txt", "opening port", "There was no reply !"},
     {"Connection OK."},
     "ZX-K3",
     "code=6",
     true,
     {}},
    {"SilentChipWithoutQuitStaysOpen",
     {"3", "-D8", "-E<dir>/res.txt"},
     Chip::Silent,
     {"There was no reply !"},
     {},
     "ZX-K3",
     "code=6",
     false,
     {}},
    {"UpperCaseExtensionIsIllegal",
     {"3", "-D8", "-E<dir>/res.txt", "-Q", "<dir>/prog.MHX"},
     Chip::Answering,
     {"ERROR : Filename has illegal extension (must be \".mhx\"!) : <dir>/prog.MHX"},
     {"opening port"},
     "ZX-K3",
     "code=1",
     true,
     {}},
    {"HexFileIsTakenForAutomaticMode",
     {"3", "-D8", "<dir>/prog.mhx"},
     Chip::Answering,
     {"Hexfile specified : <dir>/prog.mhx"},
     {"opening port"},
     "ZX-K3",
     "",
     false,
     {{"Edit16", "<dir>/prog.mhx"}, {"FFProgFile_FileEdit", "<dir>/prog.mhx"}}},
    {"SinglePathIsNoFileArgument",
     {"<dir>/sub"},
     Chip::None,
     {},
     {"user path specified"},
     "Board TK",
     "",
     false,
     {}},
    {"DirectoryIsUserPath",
     {"-D8", "<dir>/sub"},
     Chip::None,
     {"user path specified : <dir>/sub"},
     {"opening port"},
     "ZX-K3",
     "",
     false,
     {{"Edit21", "<dir>/sub"}}},
    {"PortTenIsNotTaken",
     {"10", "-D8"},
     Chip::Answering,
     {},
     {"opening port"},
     "ZX-K3",
     "",
     false,
     {{"ComPortEdit", "1"}}},
    {"DebugIsNoDeviceOption", {"-DEBUG"}, Chip::None, {}, {}, "Board TK", "", false, {}},
    {"NumberOptionWithLetterEndsStartUp",
     {"-UCLK=x", "3", "-D8"},
     Chip::Answering,
     {},
     {"opening port"},
     "Board TK",
     "",
     false,
     {}},
    {"CallAddressSurvivesDeviceSelections",
     {"3", "-D8", "-C1F4000"},
     Chip::Answering,
     {"Connection OK."},
     {},
     "ZX-K3",
     "",
     false,
     {{"Edit17", "1F4000"}, {"FFCall_AddrEdit", "1F4000"}}},
    {"UnknownDeviceCodeEndsAnUnattendedStartUp",
     {"-E<dir>/res.txt", "3", "-D99", "-Q"},
     Chip::Answering,
     {"Chipwright: '99' is not a device code (0 to 22, except 10)"},
     {"opening port"},
     "Board TK",
     "code=4",
     true,
     {}},
    {"FailedSpeedUpRecordsEightAndQuits",
     {"3", "-D8", "-F", "-SPEED", "-E<dir>/res.txt", "-Q"},
     Chip::Silent,
     {"Connection OK.", "\"write byte\" aborted - reset MCU and retry !"},
     {},
     "ZX-K3",
     "code=8",
     true,
     {}},
    {"AttemptsAndResetTimeFromOptions",
     {"-ATP=40", "-RT=25"},
     Chip::None,
     {},
     {},
     "Board TK",
     "",
     false,
     {{"AttemptsEdit", "40"}, {"ResetTimeEdit", "25"}}},
};

// Adds placeholder expansion to the fixture; kCases use "<dir>" wherever the scratch path belongs.
class StartupTest : public WindowTest, public ::testing::WithParamInterface<StartCase> {
protected:
    // Replaces each "<dir>" (5 characters) with the scratch directory, searching again from the
    // start after each replacement. For example, "-E<dir>/res.txt" becomes "-E", then that
    // directory, then "/res.txt".
    std::string expand(std::string s) const {
        const std::string d = dir.path().toStdString();
        for (size_t at; (at = s.find("<dir>")) != std::string::npos;) s.replace(at, 5, d);
        return s;
    }
};

TEST_P(StartupTest, ShowsAndRecordsWhatTheCommandLineAsks) {
    const StartCase& c = GetParam();
    // Every chip in the table uses device code 8; only Silent sets the silent fault.
    if (c.chip != Chip::None) addChip(8, c.chip == Chip::Silent);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(expand(a));
    TForm1& w = startWith(args);

    for (const std::string& line : c.logged) {
        const std::string l = expand(line);
        // A trailing '*' turns the line into a prefix, so "0x*" accepts any line beginning with
        // 0x.
        if (l.back() == '*')
            EXPECT_TRUE(loggedStartingWith(l.substr(0, l.size() - 1))) << l;
        else
            EXPECT_TRUE(logged(l)) << l;
    }
    for (const std::string& prefix : c.notLogged)
        EXPECT_FALSE(loggedStartingWith(expand(prefix))) << prefix;
    EXPECT_EQ(control<QComboBox>("DeviceType")->currentText().toStdString(), c.device);
    // An empty expectation means res.txt must not exist at all. Otherwise only as many leading
    // characters as expected are compared, so "code=6" ignores the rest of the file.
    if (c.resultFile.empty())
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path("res.txt"))));
    else
        EXPECT_EQ(readFile("res.txt").substr(0, c.resultFile.size()), c.resultFile);
    // Quitting and visibility must both agree with the case.
    EXPECT_EQ(w.quitDone(), c.quits);
    EXPECT_EQ(w.isVisible(), !c.quits);
    for (const auto& [name, value] : c.fields) EXPECT_EQ(text(name), expand(value)) << name;
}

// Instances are named by the case names, which must stay valid gtest name characters.
INSTANTIATE_TEST_SUITE_P(CommandLines, StartupTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without -Q, the bad number in -UCLK=x shows one box, and start-up stops before reading the port
// "3" that follows.
TEST_F(StartupTest, NumberOptionWithLetterShowsTheConversionError) {
    addChip(8);
    startWith({"-UCLK=x", "3"});
    EXPECT_EQ(dialogs.count("messageBox"), 1);
    EXPECT_FALSE(form->sequencer().portGiven());
}

// For device 8 Label_S2 stays empty, and the word button is labelled for 16 bits.
TEST_F(StartupTest, DeviceEightShowsItsSectorLabels) {
    startWith({"-D8"});
    EXPECT_EQ(control<QLabel>("Label_S7")->text(), "7 : 0F8000..0FFFFF");
    EXPECT_EQ(control<QLabel>("Label_S3")->text(), "3 : 0C0000..0DFFFF");
    EXPECT_EQ(control<QLabel>("Label_S2")->text(), "");
    EXPECT_EQ(control<QPushButton>("FFProgWordButton")->text(), "Prog 16Bit");
    EXPECT_EQ(form->windowTitle().toStdString().rfind("QXL KT-Flashprogrammer V", 0), 0u);
    EXPECT_NE(form->windowTitle(), TForm1::kCaption);  // the version replaced "4.0"
}

// Right after connecting, Write File is usable but Call is not; startInFlashMode clicks Call only
// after Write File.
TEST_F(StartupTest, ConnectedChipShowsTheBootRomPage) {
    addChip(8);
    startWith({"3", "-D8"});
    EXPECT_TRUE(form->link().state().connected);
    EXPECT_TRUE(control<QPushButton>("BootRomWriteFileButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("BootRomCallButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("DisconnectButton")->isEnabled());
    EXPECT_EQ(text("BootRomWriteByte_AddrEdit"), "03FFF0");  // 8-bit baud-rate information
}

}  // namespace
}  // namespace chipwright::test
