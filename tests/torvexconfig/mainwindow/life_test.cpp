// The real program, offscreen, against stator-sim on a pseudo-terminal: it
// ends when its main window closes, whatever else is on screen, and what it
// sends the stator arrives in the order the stator needs.
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Start, connect, read-all, the scripted step and the end; generous for a loaded machine.
constexpr int kSessionLimitMs = 60000;
constexpr int kStillRunning = 3;  // the driver's own report

// One scripted session of the life driver against a stator-sim that logs
// every request it receives.
class Session {
public:
    explicit Session(const char* scenario) {
        if (!dir_.isValid()) {
            error_ = "no temporary directory";
            return;
        }
        const QString link = dir_.filePath("stator");
        error_ =
            stator_.start(STATOR_SIM, link, {"--serial", "4711", "--log", logPath(), "--paced"});
        if (!error_.empty()) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("COMPORTS", "1=" + link);
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(dir_.path());
        program_.start(LIFE_DRIVER, {scenario});
        if (!program_.waitForStarted(testsupport::kProgramStartMs)) {
            error_ = "the driver did not start";
            return;
        }
        ended_ = program_.waitForFinished(kSessionLimitMs);
        if (!ended_) program_.kill();
        errors_ = QString::fromLocal8Bit(program_.readAllStandardError()).toStdString();
    }

    void expectCleanEnd() {
        ASSERT_EQ(error_, "");
        ASSERT_TRUE(ended_) << "no end within the limit\n" << errors_;
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << errors_;
        EXPECT_NE(program_.exitCode(), kStillRunning) << errors_;
        EXPECT_EQ(program_.exitCode(), 0) << errors_;
        EXPECT_TRUE(stator_.running()) << "the simulator is the test's to stop";
    }

    // The stator's log, one request per line ("$101<ESC>", "$10760<CR>").
    std::vector<std::string> log() const {
        QFile file(logPath());
        std::vector<std::string> lines;
        if (!file.open(QIODevice::ReadOnly)) return lines;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) lines.push_back(line.toStdString());
        return lines;
    }

private:
    QString logPath() const { return dir_.filePath("requests.log"); }

    QTemporaryDir dir_;
    testsupport::SimProcess stator_;
    QProcess program_;
    std::string error_;
    std::string errors_;
    bool ended_ = false;
};

class ProgramLife : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramLife, EndsWhenTheMainWindowCloses) {
    Session session(GetParam());
    session.expectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Sessions, ProgramLife,
                         ::testing::Values("quit-connected", "close-connected", "quit-with-help"));

// "R101" for a read of code 101, "W203" for a write; empty for anything else.
std::string kindAndCode(const std::string& line) {
    constexpr size_t kCodeEnd = 4;  // "$" and three digits
    if (line.size() <= kCodeEnd || line[0] != '$') return "";
    const std::string code = line.substr(1, 3);
    if (line.ends_with("<ESC>")) return "R" + code;
    if (line.ends_with("<CR>")) return "W" + code;
    return "";
}

std::vector<std::string> expectedParameterTraffic() {
    std::vector<std::string> e;
    const auto add = [&e](char kind, std::initializer_list<int> codes) {
        for (const int code : codes) {
            char text[8];
            std::snprintf(text, sizeof text, "%c%03d", kind, code);
            e.push_back(text);
        }
    };
    // Start-up's read-all of a single-range stator with speed sensor A.
    add('R', {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 191, 190, 193, 192});
    add('R', {120, 121, 122, 123, 124, 125});
    add('R', {130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170});
    add('R', {133, 137, 141, 145, 149, 153, 157, 161, 165, 173, 169, 99});
    add('W', {203});  // the field filling; its first current write is skipped
    add('R', {98, 180, 181, 182, 183, 195, 194, 196, 197, 198, 200, 201, 203});
    add('W', {203});
    add('R', {202, 204, 205});
    // Send All.
    add('W', {103, 101, 102, 107, 109, 122, 191, 190, 193, 192, 195, 194});
    add('W', {120, 121, 123, 124, 125});
    add('W', {130, 134, 138, 142, 146, 150, 154, 158, 162, 166, 170});
    add('W', {133, 137, 141, 145, 149, 153, 157, 161, 165, 169, 173});
    add('W', {196, 197, 198, 200, 201, 180, 181, 182, 183});
    add('R', {53});  // Reset Status
    return e;
}

TEST(ProgramLifeTraffic, StartUpReadsEverythingAndSendAllWritesItBackInOrder) {
    Session session("send-all");
    session.expectCleanEnd();
    const auto log = session.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().substr(0, 1), "*") << "the wake-up byte comes first";

    // The polls of the status word and the live values may come between.
    constexpr const char* kPolls[] = {"R100", "R001", "R002", "R003", "R004", "R005",
                                      "R006", "R343", "R344", "R353", "R354"};
    std::vector<std::string> traffic;
    for (const std::string& line : log) {
        const std::string request = kindAndCode(line);
        if (request.empty() ||
            std::find(std::begin(kPolls), std::end(kPolls), request) != std::end(kPolls))
            continue;
        traffic.push_back(request);
    }
    const auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& item : list) text += item + " ";
        return text;
    };
    EXPECT_EQ(joined(traffic), joined(expectedParameterTraffic()));
}

}  // namespace
