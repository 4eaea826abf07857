// What the program checks of its outside world at start: the COM map and the
// CAN adapter.
#include "torvexconfig/link/can_driver.h"
#include "torvexconfig/link/com_ports.h"

#include "platform/can_adapter.h"
#include "platform/com_map.h"
#include "platform/qt_can_adapter.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"

#include <gtest/gtest.h>
#include <QtGlobal>

#include <string>
#include <vector>

using namespace torvex;

namespace {

// Matches substrings, so "COM1" would also be found in "COM12"; the checked words are picked to be
// distinct enough.
bool mentions(const std::vector<std::string>& lines, const std::string& word) {
    for (const std::string& line : lines)
        if (line.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ComMapProblems, EachUnusableEntryIsNamedOnce) {
    platform::VirtualRuntime runtime;
    platform::SimSerialSystem serial(runtime);
    // Only COM1 has a device behind it, so any other mapped port counts as missing.
    serial.addEmptyPort(1);  // the only device that exists

    struct Case {
        const char* comports;
        std::vector<std::string> named;  // each must appear in the problems
        // The exact number of problems expected for the COMPORTS value.
        size_t count;
    } cases[] = {
        {"1=/dev/ttyUSB0", {}, 0},
        {"1=/dev/ttyUSB0;3=/dev/ttyUSB7", {"COM3", "/dev/ttyUSB7", "no such device"}, 1},
        {"1=/dev/ttyUSB0;COM12=/dev/ttyUSB9", {"COM12", "COM1 to COM9"}, 1},
        {"1=/dev/ttyUSB0;ttyUSB1", {"\"ttyUSB1\"", "COMPORTS"}, 1},
        // A value that is all wrong hides the default ports too: say so.
        {"/dev/ttyUSB0", {"\"/dev/ttyUSB0\"", "names no port"}, 2},
    };
    // Each case is parsed, its problem count checked, and each expected word looked for in any
    // problem line.
    for (const Case& c : cases) {
        const auto problems = comMapProblems(platform::ComPortMap::parse(c.comports), serial);
        EXPECT_EQ(problems.size(), c.count) << c.comports;
        for (const std::string& word : c.named)
            EXPECT_TRUE(mentions(problems, word)) << c.comports << " should name " << word;
    }
    // The default rule must report nothing, even though none of its /dev/ttyS devices exist here.
    EXPECT_TRUE(comMapProblems(platform::ComPortMap::defaults(), serial).empty())
        << "missing /dev/ttyS ports are normal under the default rule";
}

namespace {
int qtMessages = 0;
void countMessage(QtMsgType, const QMessageLogContext&, const QString&) {
    ++qtMessages;
}
}  // namespace

// The probe runs while a handler counts Qt log messages. The test's own warning afterwards proves
// the handler was counting, so a count of 1 means the probe logged nothing.
TEST(CanProbe, AMissingAdapterIsQuietAndSaysWhyInItsReason) {
    platform::VirtualRuntime runtime;
    // No such interface on any machine; the plugin itself is real.
    platform::QtCanAdapter can(runtime, "socketcan:torvexnone0");
    qtMessages = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countMessage);
    const CanProbe probe = probeCanAdapter(can);
    qWarning("after the probe");
    // Restores the previous handler so later tests keep their console output.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(probe.present);
    EXPECT_FALSE(probe.reason.empty());
    EXPECT_EQ(qtMessages, 1) << "only the test's own line reached the console handler";
}

TEST(CanProbe, APresentAdapterIsDrainedAndClosedAgain) {
    platform::SimCanAdapter can;
    // Opened before the probe, which must still report it present and leave it closed.
    ASSERT_EQ(can.init(platform::CanAdapter::kBitTiming500k, 0), platform::CanAdapter::kStatusOk);
    const CanProbe probe = probeCanAdapter(can);
    EXPECT_TRUE(probe.present);
    EXPECT_TRUE(probe.reason.empty());
    EXPECT_FALSE(can.isOpen());

    // The same adapter, now absent, must give a reason and also end up closed.
    can.setPresent(false);
    const CanProbe none = probeCanAdapter(can);
    EXPECT_FALSE(none.present);
    EXPECT_FALSE(none.reason.empty());
    EXPECT_FALSE(can.isOpen());
}
