/*
 * Covers the window's session around the programming pages: the result file's code when quitting,
 * reading and saving the settings file, the baud-rate list, disconnecting, reports of a missing
 * port, unattended and automatic runs, and the trace file. Every test builds the window through
 * WindowTest::startWith from command-line arguments. When addChip is called first, a simulated
 * chip sits on port 3. The tests then check named controls, the log memo, the scripted dialogs and
 * files in the scratch directory. In res.txt the first recorded code stays; a later outcome does
 * not replace it.
 */
#include "chipwright/window/main_window.h"
#include "platform/com_map.h"
#include "platform/gui/radio_group.h"
#include "platform/ini_file.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

namespace chipwright::test {
namespace {

using SessionTest = WindowTest;

// -E names the result file. Until some outcome is recorded the result is pending, and quitting
// then writes code 4 and hides the window.
TEST_F(SessionTest, QuitWithResultFileAndNoOutcomeWritesCodeFour) {
    startWith({"-E" + path("res.txt")});
    ASSERT_TRUE(form->sequencer().result().pending);
    form->QuitButtonClick();
    EXPECT_EQ(readFile("res.txt").substr(0, 6), "code=4");
    EXPECT_FALSE(form->isVisible());
    // The first outcome stays: a later one writes nothing.
    form->RecordResult(kResultNoReply);
    EXPECT_EQ(readFile("res.txt").substr(0, 6), "code=4");
}

// A silent chip gives no reply during start-up, which records code 6; the quit that follows keeps
// it instead of writing 4.
TEST_F(SessionTest, QuitAfterAnOutcomeKeepsIt) {
    addChip(8, /*silent=*/true);
    startWith({"3", "-E" + path("res.txt")});
    form->QuitButtonClick();
    EXPECT_EQ(readFile("res.txt").substr(0, 6), "code=6");
}

// -E with no file name is rejected and leaves no result pending, so nothing is written later.
TEST_F(SessionTest, IllegalLogNameWritesNoFile) {
    startWith({"-E"});
    EXPECT_TRUE(logged("Illegal log file name specified!"));
    EXPECT_FALSE(form->sequencer().result().pending);
}

// The scratch directory is the settings directory, so Chipwright.Ini there is read at start and
// rewritten on quit.
TEST_F(SessionTest, SettingsFileIsReadAtStartAndWrittenOnClose) {
    const std::string work = path("work");
    QDir().mkpath(QString::fromStdString(work));
    writeFile("Chipwright.Ini",
              "[PROGFILE]\r\nName=C:\\fw\\app.mhx\r\nWORKPATH=" + work +
                  "\r\nUSERPATH=/does/not/exist\r\n"
                  "[SIGNAL]\r\nRESET_TIME=25\r\nONLINE=RTS\r\nRESET=RTS\r\n"
                  "[CONFIG]\r\nATTEMPTS=12\r\nCOM=4\r\nUSB_BAUDRATES=1\r\nBLOCK_TRANSFER=0\r\n"
                  "[PORT]\r\nBaudrate=6\r\n[DEVICE]\r\nID=13\r\n"
                  "[EFLASH]\r\nENABLE=TRUE\r\nCS2=TRUE\r\nASR2=0200\r\n");
    startWith({});
    EXPECT_EQ(text("Edit16"), "C:\\fw\\app.mhx");
    EXPECT_EQ(text("Edit20"), work);
    EXPECT_EQ(text("Edit21"), dir.path().toStdString());  // missing directory: ProgramDir
    EXPECT_EQ(text("ResetTimeEdit"), "25");
    // RESET given last takes RTS from ONLINE.
    EXPECT_EQ(control<platform::RadioGroup>("RB_ONLINE")->itemIndex(), kLineNone);
    EXPECT_EQ(control<platform::RadioGroup>("RB_RESET")->itemIndex(), kLineRts);
    EXPECT_EQ(text("AttemptsEdit"), "12");
    EXPECT_EQ(text("ComPortEdit"), "4");
    EXPECT_FALSE(control<QCheckBox>("BlockTransferCheckBox")->isChecked());
    // With USB_BAUDRATES=1 the list keeps its USB items, so index 6 stays as given; the next test
    // shows the list without them.
    EXPECT_EQ(control<QComboBox>("Baudrate")->currentIndex(), 6);
    // Device ID 13 selects the entry shown as ZX-P7.
    EXPECT_EQ(control<QComboBox>("DeviceType")->currentText(), "ZX-P7");
    EXPECT_TRUE(control<QCheckBox>("CS2")->isChecked());
    EXPECT_TRUE(control<QLineEdit>("ASR2")->isEnabled());
    EXPECT_EQ(text("ASR2"), "0200");
    // ENABLE=TRUE in [EFLASH] makes the External Flash tab visible.
    EXPECT_TRUE(form->findChild<QTabWidget*>("PageControl1")->isTabVisible(kPageExternalFlash));

    control<QLineEdit>("AttemptsEdit")->setText("7");
    // The change handler is called directly after the index change; list index 4 is saved as ID 8,
    // so list index and device code are different numbers.
    control<QComboBox>("DeviceType")->setCurrentIndex(4);
    form->DeviceTypeChange();
    form->QuitButtonClick();

    platform::IniFile ini(path("Chipwright.Ini"));
    EXPECT_EQ(ini.readString("CONFIG", "ATTEMPTS", ""), "7");
    EXPECT_EQ(ini.readString("DEVICE", "ID", ""), "8");
    // The ONLINE line that lost its RTS to RESET is saved as NONE.
    EXPECT_EQ(ini.readString("SIGNAL", "ONLINE", ""), "NONE");
    EXPECT_EQ(ini.readString("SIGNAL", "RESET", ""), "RTS");
    EXPECT_EQ(ini.readString("PORT", "Baudrate", ""), "6");
    EXPECT_EQ(ini.readString("CONFIG", "BLOCK_TRANSFER", ""), "0");
    // The fallback directory is saved as USERPATH, not the missing path from the file.
    EXPECT_EQ(ini.readString("PROGFILE", "USERPATH", ""), dir.path().toStdString());
    EXPECT_EQ(ini.readString("EFLASH", "CS2", ""), "TRUE");
    EXPECT_EQ(ini.readString("EFLASH", "ASR2", ""), "0200");
}

// Only Baudrate=6 is given: without USB_BAUDRATES the list has 5 items, and the requested index 6
// ends up as 4, the last of them.
TEST_F(SessionTest, WithoutUsbRatesTheListLosesItsUsbItems) {
    writeFile("Chipwright.Ini", "[PORT]\r\nBaudrate=6\r\n");
    startWith({});
    auto* rates = control<QComboBox>("Baudrate");
    EXPECT_EQ(rates->count(), 5);
    EXPECT_EQ(rates->currentIndex(), 4);
}

// Disconnect closes the port, hides the Boot ROM tab and turns off the buttons that need a
// connection.
TEST_F(SessionTest, DisconnectClosesThePort) {
    addChip(8);
    startWith({"3", "-D8"});
    ASSERT_TRUE(form->link().state().connected);
    form->DisconnectButtonClick();
    EXPECT_TRUE(logged("COM port closed"));
    EXPECT_FALSE(form->link().port().isOpen());
    EXPECT_FALSE(form->link().state().portOpen);
    EXPECT_FALSE(control<QPushButton>("DisconnectButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("ConnectButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("BootRomWriteFileButton")->isEnabled());
    EXPECT_FALSE(form->findChild<QTabWidget*>("PageControl1")->isTabVisible(kPageBootRom));
    // Closed: a second Disconnect does nothing.
    form->DisconnectButtonClick();
    // Counting the log lines shows that the second click left no trace.
    const std::vector<std::string> lines = log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "COM port closed"), 1);
}

// While automatic mode runs, Disconnect only shows a box, and the port stays open.
TEST_F(SessionTest, DisconnectDuringAutomaticModeIsRefused) {
    addChip(8);
    startWith({"3", "-D8"});
    form->sequencer().setAutoMode(true);
    form->DisconnectButtonClick();
    ASSERT_EQ(dialogs.count("messageBox"), 1);
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].text, "Can not disconnect - automode in progress !");
    EXPECT_TRUE(form->link().port().isOpen());
}

// No chip is attached, so port 5 does not exist: a box captioned Connect reports it, and Connect
// stays usable.
TEST_F(SessionTest, MissingPortIsReportedAndConnectStaysEnabled) {
    startWith({"5", "-D8"});
    ASSERT_EQ(dialogs.count("messageBox"), 1);
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].caption, "Connect");
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].text, "COM-Port does not exist !");
    EXPECT_TRUE(control<QPushButton>("ConnectButton")->isEnabled());
}

// describePort is set before startWith because the fixture hands it to the window when building
// it. The box adds the map's explanation for port 5 on a new line, while the status panel shows
// only the first line.
TEST_F(SessionTest, MissingPortBoxSaysWhereTheNumberLeads) {
    const platform::ComPortMap map = platform::ComPortMap::parse("3=/tmp/chip-tty");
    describePort = [map](int com) { return map.explain(com); };
    startWith({"5", "-D8"});
    ASSERT_EQ(dialogs.count("messageBox"), 1);
    EXPECT_EQ(dialogs.shownOf("messageBox")[0].text,
              "COM-Port does not exist !\n" + map.explain(5));
    // The explanation for an unmapped port names COMPORTS; on failure the message prints it.
    EXPECT_NE(map.explain(5).find("COMPORTS"), std::string::npos) << map.explain(5);
    EXPECT_EQ(control<QLabel>("StatusPanel0")->text(), "COM-Port does not exist !");
}

// With -Q no box waits. The Connect failure is logged as caption and text, the window quits, and
// res.txt holds exactly code=4 and a newline.
TEST_F(SessionTest, UnattendedRunAnswersEveryBoxAndEndsWithItsCode) {
    startWith({"5", "-D8", "-E" + path("res.txt"), "-Q"});
    EXPECT_EQ(dialogs.count("messageBox"), 0) << "no box waits for an answer";
    EXPECT_TRUE(logged("Connect: COM-Port does not exist !"));
    EXPECT_TRUE(form->quitDone());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(readFile("res.txt"), "code=4\n");
}

// Automatic mode is turned on before Connect so that each step marks its status image; after
// connecting, only the connect image is shown.
TEST_F(SessionTest, AutomaticModeShowsItsStepsAsTheSequencerReports) {
    addChip(8);
    startWith({"-D8"});
    control<QLineEdit>("ComPortEdit")->setText("3");
    form->sequencer().setAutoMode(true);
    form->ConnectButtonClick();
    ASSERT_TRUE(form->link().state().connected);
    EXPECT_FALSE(control<QLabel>("StatusConnectImage")->isHidden());
    EXPECT_TRUE(control<QLabel>("StatusDumpFlashloaderImage")->isHidden());

    form->BootRomWriteFileButtonClick();  // no loader file here: code 5 ends automatic mode
    // The failed loader step clears the connect label's style and marks its own label red.
    EXPECT_EQ(control<QLabel>("StatusConnectLabel")->styleSheet(), "");
    EXPECT_EQ(control<QLabel>("StatusDumpFlashloaderLabel")->styleSheet(), "color: red;");
    EXPECT_FALSE(form->sequencer().autoMode());
}

// -TRACE writes Chipwright.trc in the scratch directory. After quitting, it starts with the open
// marker and holds written data, read data and the close marker.
TEST_F(SessionTest, TraceFileRecordsTheConnection) {
    addChip(8);
    startWith({"-TRACE", "3", "-D8"});
    form->QuitButtonClick();
    const std::string trace = readFile("Chipwright.trc");
    EXPECT_EQ(trace.rfind("*** OPEN ***", 0), 0u) << trace.substr(0, 200);
    EXPECT_NE(trace.find("WRITE:"), std::string::npos);
    EXPECT_NE(trace.find("READ:"), std::string::npos);
    EXPECT_NE(trace.find("*** CLOSE ***"), std::string::npos);
}

}  // namespace
}  // namespace chipwright::test
