#include "platform/com_map.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

using platform::ComPortMap;

TEST(ComPortMap, ExplicitMapIsCompleteDefaultsFollowTtyS) {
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
    unsetenv("COMPORTS");
    EXPECT_EQ(ComPortMap::fromEnvironment(dir.path().toStdString()).devicePath(2), "/dev/ttyACM0");
    setenv("COMPORTS", "2=/tmp/other", 1);
    EXPECT_EQ(ComPortMap::fromEnvironment(dir.path().toStdString()).devicePath(2), "/tmp/other");
    unsetenv("COMPORTS");
}
