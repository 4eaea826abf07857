// The firmware update hand-over without a window: the batch line, the refusal
// of what the shell would interpret, the file written and the command started.
#include "torvexconfig/service/firmware_update.h"
#include "recording_starter.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <fstream>
#include <iterator>

using torvex::FirmwareUpdate;

namespace {

// Reads the file's bytes unchanged. A missing file gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder with the programmer in its flash folder, and a spare folder.
struct UpdateFolders : ::testing::Test {
    // A fresh temporary root for each test, so a batch file from one test never shows up in
    // another.
    QTemporaryDir root;
    // Declared after root because it is built from root.filePath. The blank in the folder name
    // puts a space into every programmer path.
    std::string programDir = root.filePath("Torvex Tools").toStdString();
    std::string spareDir = root.filePath("config").toStdString();
    RecordingStarter starter;
    // Built from the two folders and the starter, which the tests inspect for what start asked to
    // run.
    FirmwareUpdate update{programDir, spareDir, starter};

    void SetUp() override {
        // The flash folder must exist before the programmer can be created inside it.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(programDir + "/flash")));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(spareDir)));
        installProgrammer();
    }
    void installProgrammer() {
        QFile programmer(QString::fromStdString(programDir + "/flash/chipwright"));
        ASSERT_TRUE(programmer.open(QIODevice::WriteOnly));
        // An empty file marked executable for its owner is what start looks for. ShellRun later
        // overwrites it with a script.
        programmer.setPermissions(programmer.permissions() | QFile::ExeOwner);
    }
    // Where the batch file is expected while the flash folder is writable.
    std::string batchInFlash() const { return programDir + "/flash/flashokv.bat"; }
};

struct LineCase {
    const char* name;
    const char* programmer;
    int portNumber;
    const char* file;
    const char* line;
};
// Names the case in test output instead of printing the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}
// portNumber counts from 0 and is written plus one: 0 gives 1, 2 gives 3, 8 gives 9. "-D8" is
// fixed. Only the programmer and the file are quoted, and the blanks, non-ASCII letters and listed
// shell characters inside the quotes pass unchanged.
const LineCase kLines[] = {
    {"Com1", "/opt/tv/flash/chipwright", 0, "/home/op/stator.mhx",
     R"("/opt/tv/flash/chipwright" 1 -D8 "/home/op/stator.mhx")"},
    {"Com3", "/opt/tv/flash/chipwright", 2, "/home/op/stator.mhx",
     R"("/opt/tv/flash/chipwright" 3 -D8 "/home/op/stator.mhx")"},
    {"Com9", "/opt/tv/flash/chipwright", 8, "/u/s.mhx",
     R"("/opt/tv/flash/chipwright" 9 -D8 "/u/s.mhx")"},
    {"BlanksInFile", "/opt/tv/flash/chipwright", 0, "/home/op/Firmware Files/stator v2.mhx",
     R"("/opt/tv/flash/chipwright" 1 -D8 "/home/op/Firmware Files/stator v2.mhx")"},
    {"BlanksInProgramFolder", "/home/op/Torvex Tools/flash/chipwright", 1, "/u/s.mhx",
     R"("/home/op/Torvex Tools/flash/chipwright" 2 -D8 "/u/s.mhx")"},
    // Literal between double quotes: passed as they stand.
    {"QuotedShellCharacters", "/opt/tv/flash/chipwright", 0, "/u/a'b;c&d|e*f?g<h>i!j~k#.mhx",
     R"("/opt/tv/flash/chipwright" 1 -D8 "/u/a'b;c&d|e*f?g<h>i!j~k#.mhx")"},
    {"NonAsciiName", "/opt/tv/flash/chipwright", 0, "/u/Drehmoment-Ständer.mhx",
     R"("/opt/tv/flash/chipwright" 1 -D8 "/u/Drehmoment-Ständer.mhx")"},
};

class BatchLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(BatchLine, QuotesProgrammerAndFileOnly) {
    const LineCase& c = GetParam();
    const auto line = FirmwareUpdate::batchLine(c.programmer, c.portNumber, c.file);
    // A refused line converts to false and carries a reason, which is streamed so a failure shows
    // why.
    ASSERT_TRUE(line) << line.reason();
    EXPECT_EQ(*line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Lines, BatchLine, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

struct HazardCase {
    const char* name;
    bool inProgrammer;  // else in the update file's path
    std::string path;
    const char* named;  // how the message names the character
};
void PrintTo(const HazardCase& c, std::ostream* os) {
    *os << c.name;
}
// Double quote, dollar, backquote and backslash keep a meaning inside double quotes to the shell,
// and a line break ends the command, so all of them are refused. A line feed and a carriage return
// are both named "a line break".
const HazardCase kHazards[] = {
    {"DoubleQuote", false, "/u/a\" ; rm -rf ~ ; \".mhx", "a double quote (\")"},
    {"Dollar", false, "/u/$(reboot).mhx", "a dollar sign ($)"},
    {"DollarVariable", false, "/u/$HOME.mhx", "a dollar sign ($)"},
    {"Backquote", false, "/u/`reboot`.mhx", "a backquote (`)"},
    {"Backslash", false, "/u/a\\\".mhx", "a backslash (\\)"},
    {"LineFeed", false, "/u/a.mhx\nreboot", "a line break"},
    {"CarriageReturn", false, "/u/a\r.mhx", "a line break"},
    {"DollarInProgramFolder", true, "/opt/$x/flash/chipwright", "a dollar sign ($)"},
    {"QuoteInProgramFolder", true, "/opt/a\"b/flash/chipwright", "a double quote (\")"},
};

class ShellHazard : public ::testing::TestWithParam<HazardCase> {};

TEST_P(ShellHazard, IsRefusedNamingTheCharacterAndPath) {
    const HazardCase& c = GetParam();
    // The hazard goes into one path and a plain value into the other, so the reason can be checked
    // for naming the right path.
    const std::string programmer = c.inProgrammer ? c.path : "/opt/tv/flash/chipwright";
    const std::string file = c.inProgrammer ? "/u/s.mhx" : c.path;
    const auto line = FirmwareUpdate::batchLine(programmer, 0, file);
    ASSERT_FALSE(line);
    // The reason must name the character, contain the whole offending path, and say whether it
    // lies in the flash program or the update file.
    EXPECT_NE(line.reason().find(c.named), std::string::npos) << line.reason();
    EXPECT_NE(line.reason().find(c.path), std::string::npos) << line.reason();
    EXPECT_NE(line.reason().find(c.inProgrammer ? "flash program" : "update file"),
              std::string::npos)
        << line.reason();
}

INSTANTIATE_TEST_SUITE_P(Characters, ShellHazard, ::testing::ValuesIn(kHazards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateFolders, StartWritesOneLineAndRunsItWithTheShell) {
    EXPECT_EQ(update.flashDir(), programDir + "/flash");
    EXPECT_EQ(update.batchPath(), batchInFlash());
    const std::string file = root.filePath("Firmware Files/stator v2.mhx").toStdString();
    ASSERT_TRUE(update.start(2, file));
    // Port 2 is written as 3, and the file holds exactly one line ending in a single line feed.
    EXPECT_EQ(readAll(batchInFlash()),
              "\"" + programDir + "/flash/chipwright\" 3 -D8 \"" + file + "\"\n");
    // The batch file is run as the only argument of /bin/sh, not started directly.
    const std::vector<RecordingStarter::Start> expected = {{"/bin/sh", {batchInFlash()}}};
    EXPECT_EQ(starter.started, expected);
}

TEST_F(UpdateFolders, StartingTwiceRewritesTheFileAndStartsAgain) {
    ASSERT_TRUE(update.start(0, "/u/first.mhx"));
    // The second start overwrites rather than appends: only the line for second.mhx with port 2
    // remains, and both starts are recorded.
    ASSERT_TRUE(update.start(1, "/u/second.mhx"));
    EXPECT_EQ(readAll(batchInFlash()),
              "\"" + programDir + "/flash/chipwright\" 2 -D8 \"/u/second.mhx\"\n");
    EXPECT_EQ(starter.started.size(), 2u);
}

TEST_F(UpdateFolders, RefusedPathWritesAndStartsNothing) {
    // The file name is refused before anything is written, so neither a batch file nor a start
    // follows.
    const platform::Status s = update.start(0, "/u/$(reboot).mhx");
    EXPECT_FALSE(s);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(batchInFlash())));
    EXPECT_TRUE(starter.started.empty());
}

TEST_F(UpdateFolders, MissingProgrammerIsNamedAndNothingStarts) {
    // Without the programmer, start fails naming its full path, and no batch file is written.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(programDir + "/flash/chipwright")));
    const platform::Status s = update.start(0, "/u/s.mhx");
    ASSERT_FALSE(s);
    EXPECT_NE(s.reason().find(programDir + "/flash/chipwright"), std::string::npos) << s.reason();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(batchInFlash())));
    EXPECT_TRUE(starter.started.empty());
}

TEST_F(UpdateFolders, BatchFileThatCannotBeWrittenStartsNothing) {
    // A folder in the batch file's place: the open fails for every user.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(batchInFlash())));
    // The open failure is reported with the batch file's path, and the shell is never started.
    const platform::Status s = update.start(0, "/u/s.mhx");
    ASSERT_FALSE(s);
    EXPECT_NE(s.reason().find("Cannot write the batch file " + batchInFlash()), std::string::npos)
        << s.reason();
    EXPECT_TRUE(starter.started.empty());
}

TEST_F(UpdateFolders, ShellThatCannotStartIsReported) {
    // The starter's failure comes back as a reason naming both the batch file and /bin/sh.
    starter.fail = true;
    const platform::Status s = update.start(0, "/u/s.mhx");
    ASSERT_FALSE(s);
    EXPECT_NE(s.reason().find(batchInFlash()), std::string::npos) << s.reason();
    EXPECT_NE(s.reason().find("/bin/sh"), std::string::npos) << s.reason();
}

TEST_F(UpdateFolders, ReadOnlyFlashFolderPutsTheBatchFileInTheSpareFolder) {
    // Root ignores the permission bits, so the read-only folder would not push the batch file
    // elsewhere.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    QFile flash(QString::fromStdString(update.flashDir()));
    // Without write permission on the flash folder, batchPath moves to the spare folder. The
    // programmer in the line still lies in the flash folder.
    ASSERT_TRUE(flash.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const std::string batch = spareDir + "/flashokv.bat";
    EXPECT_EQ(update.batchPath(), batch);
    const platform::Status s = update.start(0, "/u/s.mhx");
    // Write permission is restored before the assertions, so the temporary folder can be removed
    // even if one of them fails.
    flash.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(s) << s.reason();
    EXPECT_EQ(readAll(batch), "\"" + programDir + "/flash/chipwright\" 1 -D8 \"/u/s.mhx\"\n");
    const std::vector<RecordingStarter::Start> expected = {{"/bin/sh", {batch}}};
    EXPECT_EQ(starter.started, expected);
}

}  // namespace

namespace {

// The line as the real shell reads it: a stand-in programmer writes the
// arguments it was given, one per line.
struct ShellRun : UpdateFolders {
    // The script writes its arguments here, in the root and outside the program folder.
    std::string argsFile = root.filePath("args.txt").toStdString();
    void installProgrammerScript() {
        // Overwrites the empty programmer with a shell script that prints each argument on its own
        // line into argsFile. The file name is wrapped in single quotes because the root path may
        // contain blanks.
        std::ofstream(programDir + "/flash/chipwright")
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << argsFile
            << "'\n";
    }
};

class ShellArguments : public ShellRun, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ShellArguments, ArriveAsPortDeviceAndFile) {
    installProgrammerScript();
    const LineCase& c = GetParam();
    // Takes the same cases as BatchLine through the real shell. Each must arrive as exactly three
    // arguments, with blanks, non-ASCII letters and the quoted shell characters intact.
    ASSERT_TRUE(update.start(c.portNumber, c.file));
    ASSERT_EQ(starter.started.size(), 1u);
    const auto& run = starter.started[0];
    QStringList arguments;
    for (const std::string& a : run.arguments) arguments << QString::fromStdString(a);
    // Runs the recorded program and arguments for real and waits for them. Exit status 0 is
    // required before the arguments are compared.
    ASSERT_EQ(QProcess::execute(QString::fromStdString(run.program), arguments), 0);
    // The port number plus one, then -D8, then the file, one per line. For example, Com3's
    // portNumber 2 arrives as "3".
    EXPECT_EQ(readAll(argsFile),
              std::to_string(c.portNumber + 1) + "\n-D8\n" + std::string(c.file) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, ShellArguments, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemProcessStarter, ReportsAProgramThatCannotRun) {
    platform::SystemProcessStarter starter;
    // A program path that does not exist must give a failed status naming that path, not a
    // detached start that silently does nothing.
    const platform::Status s = starter.startDetached("/nonexistent/chipwright", {"1"});
    ASSERT_FALSE(s);
    EXPECT_NE(s.reason().find("/nonexistent/chipwright"), std::string::npos) << s.reason();
}

}  // namespace
