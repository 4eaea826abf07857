#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTemporaryDir>

// Main of the tests of engines and simulators: no widget module is linked, so
// a test binary built on it shows that what it tests needs no window.
int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
