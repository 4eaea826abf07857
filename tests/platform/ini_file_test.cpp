/*
 * Exercises IniFile against files written into a fresh temporary directory. The tests cover
 * case-insensitive section and key lookup, CRLF line ends, in-place writes that keep key order,
 * erasing a key, strict decimal integer reads, and how a missing or unwritable file behaves. The
 * fixture gives each test its own directory and a byte-exact file writer, and slurp reads a file
 * back whole.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using platform::IniFile;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct IniTest : ::testing::Test {
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("t.ini").toStdString(); }
    void writeFile(const std::string& text) const {
        // Binary mode keeps "\r\n" exactly as given, so the CRLF test sees carriage returns on
        // disk on every platform.
        std::ofstream(path(), std::ios::binary) << text;
    }
};

}  // namespace

TEST_F(IniTest, NamesAreCaseInsensitiveAndCrlfIsRead) {
    writeFile("[Channel 1]\r\nName=Torque\r\nAxis **=2\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("CHANNEL 1", "name", "?"), "Torque");
    EXPECT_EQ(ini.readInteger("channel 1", "AXIS **", 0), 2);
    EXPECT_EQ(ini.readString("Channel 1", "missing", "dflt"), "dflt");
}

TEST_F(IniTest, WriteReplacesInPlaceKeepsOrderAndAppendsNewKeys) {
    writeFile("[A]\nfirst=1\nsecond=2\n[B]\nx=9\n");
    {
        IniFile ini(path());
        ASSERT_TRUE(ini.writeString("a", "FIRST", "one"));
        ASSERT_TRUE(ini.writeInteger("A", "third", 3));
    }
    const std::string text = slurp(path());
    const auto first = text.find("first=one"), second = text.find("second=2"),
               third = text.find("third=3"), b = text.find("[B]");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_LT(third, b) << "a new key joins its own section";
    EXPECT_EQ(IniFile(path()).readInteger("A", "third", 0), 3) << "writes reach the file at once";
}

TEST_F(IniTest, EraseKeyRemovesOnlyThatKeyAndToleratesAMissingOne) {
    // "**first" ends in the same letters as the erased key, so the result shows that erasing
    // matches the whole key name and nothing more.
    writeFile("[A]\nfirst=1\n**first=2\n");
    {
        IniFile ini(path());
        ASSERT_TRUE(ini.eraseKey("a", "FIRST"));
        ASSERT_TRUE(ini.eraseKey("A", "absent"));
        // Erasing from a section that does not exist still reports success.
        ASSERT_TRUE(ini.eraseKey("Z", "first"));
    }
    EXPECT_EQ(IniFile(path()).sectionKeys("A"), std::vector<std::string>{"**first"});
}

TEST_F(IniTest, IntegerReadsFallBackOnNonDecimalText) {
    // Only decimal text, with an optional minus and surrounding spaces, is read. Hex, words and a
    // blank value all give the default 5.
    writeFile("[S]\nhex=0x10\nword=abc\nblank=\nneg=-42\nspaced= 7 \n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("S", "hex", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "word", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "blank", 5), 5);
    EXPECT_EQ(ini.readInteger("S", "neg", 5), -42);
    EXPECT_EQ(ini.readInteger("S", "spaced", 5), 7);
    EXPECT_EQ(ini.readInteger("S", "absent", 5), 5);
}

TEST_F(IniTest, MissingFileReadsDefaultsAndUnwritablePathReportsFailure) {
    IniFile ini(path());
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("x", "y", "z"), "z");
    IniFile bad(dir.filePath("no/such/dir/t.ini").toStdString());
    EXPECT_FALSE(bad.writeString("x", "y", "z"));
}
