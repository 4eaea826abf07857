/*
 * Checks how ComPortMap turns a COMPORTS string, the environment or a comports.ini file into
 * COM-number-to-device paths, and how it explains each answer. An explicit map is complete: a port
 * it does not name has no path. The defaults map COMn to /dev/ttyS<n-1>.
 */
#include "platform/com_map.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

using platform::ComPortMap;

TEST(ComPortMap, ExplicitMapIsCompleteDefaultsFollowTtyS) {
    // The string mixes spaces, a "COM" prefix, an entry without '=', port 0 and an empty number,
    // and only ports 1 and 3 must come out of it.
    const auto map = ComPortMap::parse("1=/dev/ttyUSB0; COM3 = /tmp/stator ;bad;0=/x;=y");
    EXPECT_EQ(map.devicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(map.devicePath(3), "/tmp/stator");
    EXPECT_FALSE(map.devicePath(2)) << "an explicit map names every port that exists";
    EXPECT_FALSE(map.devicePath(0));
    EXPECT_EQ(ComPortMap::defaults().devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortMap::defaults().devicePath(9), "/dev/ttyS8");
}

TEST(ComPortMap, EnvironmentWinsOverIniFile) {
    QTemporaryDir dir;
    std::ofstream(dir.filePath("comports.ini").toStdString()) << "[COMPORTS]\nCOM2=/dev/ttyACM0\n";
    // The variable is cleared first so the ini file alone decides. It is cleared again at the end
    // so later tests never see it.
    unsetenv("COMPORTS");
    EXPECT_EQ(ComPortMap::fromEnvironment(dir.path().toStdString()).devicePath(2), "/dev/ttyACM0");
    setenv("COMPORTS", "2=/tmp/other", 1);
    EXPECT_EQ(ComPortMap::fromEnvironment(dir.path().toStdString()).devicePath(2), "/tmp/other");
    unsetenv("COMPORTS");
}

TEST(ComPortMap, ExplainsItsRuleAndKeepsWhatItCouldNotRead) {
    const auto map = ComPortMap::parse("1=/dev/ttyUSB0;bad;7=;COMX=/dev/x");
    EXPECT_EQ(map.source(), ComPortMap::Source::Environment);
    EXPECT_EQ(map.malformed(), (std::vector<std::string>{"bad", "7=", "COMX=/dev/x"}));
    EXPECT_EQ(map.explain(1), "COM1 is /dev/ttyUSB0 (from COMPORTS)");
    EXPECT_EQ(map.explain(2), "COM2 is not named in COMPORTS, which lists every port there is");
    EXPECT_EQ(ComPortMap::defaults().explain(3),
              "COM3 is /dev/ttyS2 (COMn is /dev/ttyS<n-1>; set COMPORTS or comports.ini to change "
              "it)");
    // An empty entry between two semicolons is skipped and not reported, unlike "bad" or "7=".
    EXPECT_TRUE(ComPortMap::parse("1=/a;;2=/b").malformed().empty()) << "empty entries are fine";
}
