// The ".ltt" lines: header, time fields in the four formats, values with "."
// whatever the locale, and a write that fails.

#include "torvexconfig/candata/can_recorder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using torvex::CanTimeFormat;

namespace {

// Local time is UTC for these tests, so the fields are known.
class UtcTime : public ::testing::Test {
protected:
    // Saves any existing TZ, then sets UTC0. tzset makes the C library's local-time conversions
    // pick up the change.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    // Puts the old TZ back, or removes it if there was none. tzset runs again so later tests see
    // the previous zone.
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // 13.12.2026 09:30:15.250 UTC.
    static std::chrono::system_clock::time_point when() {
        // timegm reads the fields as UTC without consulting TZ. tm_mon counts from 0 (11 is
        // December) and tm_year counts from 1900.
        std::tm tm{};
        tm.tm_year = 2026 - 1900;
        tm.tm_mon = 11;
        tm.tm_mday = 13;
        tm.tm_hour = 9;
        tm.tm_min = 30;
        tm.tm_sec = 15;
        return std::chrono::system_clock::from_time_t(timegm(&tm)) + std::chrono::milliseconds(250);
    }

private:
    // Stays empty when TZ was unset before the test.
    std::optional<std::string> saved_;
};

TEST_F(UtcTime, TimeFieldInEachFormat) {
    struct Case {
        CanTimeFormat format;
        int64_t ms;
        std::string field;
    };
    // Ms right-aligns the count in 15 characters, and a 15-digit count fills them exactly. Time,
    // DateTime and WinTime come from the wall-clock time and ignore the 1234.
    const Case cases[] = {
        {CanTimeFormat::Ms, 1234, "           1234"},
        {CanTimeFormat::Ms, 0, "              0"},
        {CanTimeFormat::Ms, 123456789012345, "123456789012345"},
        {CanTimeFormat::Time, 1234, "09:30:15"},
        {CanTimeFormat::DateTime, 1234, "13.12.2026 09:30:15"},
        // (9 h 30 min 15.25 s) / 24 h = 34215.25 / 86400 = 0.3960098379...
        {CanTimeFormat::WinTime, 1234, "3.960098380E-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(torvex::lttTimeField(c.format, c.ms, when()), c.field);
    }
}

TEST_F(UtcTime, WinTimeAtMidnightKeepsItsWidth) {
    // Subtracting 9:30:15.250 lands on midnight. The day fraction 0 still prints as 15 characters
    // in the same exponent form.
    const auto midnight =
        when() - std::chrono::milliseconds((9 * 3600 + 30 * 60 + 15) * 1000 + 250);
    EXPECT_EQ(torvex::lttTimeField(CanTimeFormat::WinTime, 0, midnight), "0.000000000E+00");
}

torvex::CanValues someValues() {
    torvex::CanValues v{};
    v[0] = 10.0;
    v[1] = -1234.5678;
    // Only channels 0, 1, 2 and 15 are set; the rest stay zero from value initialisation.
    v[2] = 0.0004;  // rounds to 0.000
    v[15] = 2147483.647;
    return v;
}

// Each value follows a tab, right-aligned in ten characters with three decimals. -1234.5678 rounds
// to -1234.568. 2147483.647 needs eleven characters and is written in full. Channels 3 to 14 are
// zero.
const std::string kLine = "09:30:15\t    10.000\t -1234.568\t     0.000" + [] {
    std::string zeros;
    for (int i = 3; i < 15; ++i) zeros += "\t     0.000";
    return zeros;
}() + "\t2147483.647\r\n";

TEST(LttLines, ValuesWithThreeDecimalsInTenCharacters) {
    EXPECT_EQ(torvex::lttLine("09:30:15", someValues()), kLine);
}

// Under a German locale printf would write "10,000"; the file keeps ".".
TEST(LttLines, GermanLocaleKeepsTheDecimalPoint) {
#ifdef GERMAN_LOCALE_DIR
    setenv("LOCPATH", GERMAN_LOCALE_DIR, 1);
#endif
    // The locale is saved here and restored before any assertion, so a failing check cannot leave
    // the German locale in place for later tests.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale here and none could be generated (localedef)";
    char probe[16];
    // The probe confirms the locale really changes printf's separator, so matching kLine below
    // shows the recorder does not depend on it.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string german = probe;
    const std::string line = torvex::lttLine("09:30:15", someValues());
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_EQ(german, "1,5") << "the locale is in force";
    EXPECT_EQ(line, kLine);
}

TEST(LttLines, HeaderNamesEveryChannel) {
    torvex::CanNames names;
    for (size_t i = 0; i < names.size(); ++i) names[i] = "Channel " + std::to_string(i);
    names[4] = "Torque1 FilterA / Nm";
    names[5] = "";
    // The header is "time" followed by a tab and each of the 16 names; an empty name still gets
    // its tab.
    std::string expected = "time";
    for (size_t i = 0; i < names.size(); ++i) expected += "\t" + names[i];
    EXPECT_EQ(torvex::lttHeader(names), expected + "\r\n");
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\t'), 16);
}

TEST(CanRecorder, WritesLinesAsTheyCome) {
    const std::string path = testing::TempDir() + "/recorder_lines.ltt";
    torvex::CanRecorder recorder;
    ASSERT_TRUE(recorder.open(path));
    ASSERT_TRUE(recorder.write("time\r\n"));
    // Each line is on the disk at once, before the file is closed.
    std::ifstream early(path, std::ios::binary);
    std::stringstream seen;
    seen << early.rdbuf();
    EXPECT_EQ(seen.str(), "time\r\n");
    EXPECT_TRUE(recorder.close());
    EXPECT_FALSE(recorder.isOpen());
    std::filesystem::remove(path);
}

TEST(CanRecorder, FailuresAreReported) {
    torvex::CanRecorder recorder;
    // Opening in a missing directory fails, and the error names the path.
    EXPECT_FALSE(recorder.open("/nonexistent-dir/x.ltt"));
    EXPECT_NE(recorder.error().find("/nonexistent-dir/x.ltt"), std::string::npos);

    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full opens, but every write to it fails for lack of space. write must return false and
    // give an error that starts with the path and ": ".
    ASSERT_TRUE(recorder.open("/dev/full"));
    EXPECT_FALSE(recorder.write("time\r\n")) << "a full disk is no success";
    EXPECT_NE(recorder.error().find("/dev/full: "), std::string::npos) << recorder.error();
    recorder.close();
}

}  // namespace
