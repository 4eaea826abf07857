// The production test's result file: Komma, the 70 lines in their order,
// where the file goes, and a save that fails without losing the last file.
#include "torvexconfig/service/production_form.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <ostream>

using namespace torvex;

namespace {

// Reads the bytes unchanged, so CRLF line ends can be compared exactly.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, before the code
    // under test reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

struct KommaCase {
    const char* name;
    const char* text;
    const char* expected;
};
void PrintTo(const KommaCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class KommaTest : public ::testing::TestWithParam<KommaCase> {};

TEST_P(KommaTest, FirstPointBecomesComma) {
    // Only the first point becomes a comma, unless it is the last character. So "1.2.3" gives
    // "1,2.3" and ".5" gives ",5", while "12." and "." stay as they are.
    EXPECT_EQ(Komma(GetParam().text), GetParam().expected);
}

const KommaCase kKomma[] = {
    {"Reading", "9.9962", "9,9962"},
    {"Negative", "-10.0049", "-10,0049"},
    {"NoPoint", "12", "12"},
    {"PointLast", "12.", "12."},
    {"OnlyPoint", ".", "."},
    {"Empty", "", ""},
    {"OnlyFirstPoint", "1.2.3", "1,2.3"},
    {"LeadingPoint", ".5", ",5"},
};
INSTANTIATE_TEST_SUITE_P(Cases, KommaTest, ::testing::ValuesIn(kKomma),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProductionResultLines, SeventyInFileOrderPartNumberUnchanged) {
    DiagnosisForm diagnosis;
    ProductionForm form(diagnosis);
    // Every field n gets "n.5", so each expected line's source can be read off its number.
    for (int n = ProductionForm::kFirstField; n <= ProductionForm::kLastField; ++n)
        form.Edit(n).setText(std::to_string(n) + ".5");
    // Field 25 holds the part number, which comes first and keeps its point.
    form.Edit(25).setText("Q7.123");
    // Field 87 is set through the diagnosis form, and field 21's result "12" has no point. Both
    // replace the "n.5" pattern in their lines.
    diagnosis.Edit87.setResult("2.9", true);
    form.Edit(21).setResult("12", true);

    // Expected order: 25, 73 to 80, 1 to 20, 21, 29 to 54, 86, 87, 88 to 99. That is 1 + 8 + 20 +
    // 1 + 21 + 5 + 1 + 1 + 12 = 70 lines.
    std::vector<std::string> expected = {"Q7.123"};
    auto add = [&](int first, int last) {
        for (int n = first; n <= last; ++n) expected.push_back(std::to_string(n) + ",5");
    };
    add(73, 80);
    add(1, 20);
    expected.push_back("12");
    add(29, 49);
    add(50, 54);
    add(86, 86);
    expected.push_back("2,9");
    add(88, 99);
    ASSERT_EQ(expected.size(), 70u);
    EXPECT_EQ(form.resultLines(), expected);
}

TEST(ProductionForm, ResetFieldStartsWithItsCaptionAndDiagnosisFieldsAreShared) {
    DiagnosisForm diagnosis;
    ProductionForm form(diagnosis);
    // Field 100 starts as "Reset Alarm", and fields 86 and 93 are the diagnosis form's own
    // objects. Fields 85 and 94 are distinct objects.
    EXPECT_EQ(form.Edit(100).text(), "Reset Alarm");
    EXPECT_EQ(&form.Edit(86), &diagnosis.Edit86);
    EXPECT_EQ(&form.Edit(93), &diagnosis.Edit93);
    EXPECT_NE(&form.Edit(85), &form.Edit(94));
}

struct PathCase {
    const char* name;
    const char* ini;       // nullptr: no settings file
    const char* expected;  // "<dir>" stands for the settings directory
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResultPath, FollowsTheSetting) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    if (GetParam().ini) writeAll(d + "/ProductionTest.ini", GetParam().ini);
    std::string expected = GetParam().expected;
    // A leading "<dir>" is replaced with the temporary directory's path.
    if (expected.rfind("<dir>", 0) == 0) expected = d + expected.substr(5);
    EXPECT_EQ(resultFilePath(d), expected);
}

// The path comes from File= in the [Result] section of ProductionTest.ini, and CRLF lines are
// accepted. A relative value is joined to the directory, and an absolute value is used as it is.
// No file, an empty value, or only another section all give StatorCal.txt in the directory.
const PathCase kPaths[] = {
    {"NoSettings", nullptr, "<dir>/StatorCal.txt"},
    {"Relative", "[Result]\r\nFile=line3/Cal.txt\r\n", "<dir>/line3/Cal.txt"},
    {"Absolute", "[Result]\nFile=/srv/test/StatorCal.txt\n", "/srv/test/StatorCal.txt"},
    {"EmptyValue", "[Result]\nFile=\n", "<dir>/StatorCal.txt"},
    {"OtherSection", "[Other]\nFile=x.txt\n", "<dir>/StatorCal.txt"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ResultPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveResultFile, WritesLinesWithCrLfAndReplacesTheOldFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("StatorCal.txt").toStdString();
    writeAll(path, "old contents that are longer than the new ones\r\n");
    // The longer old content must be gone entirely, every line ends in CRLF, and no ".new" file is
    // left behind.
    ASSERT_TRUE(saveResultFile(path, {"Q7", "9,9962", "12"}));
    EXPECT_EQ(readAll(path), "Q7\r\n9,9962\r\n12\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(SaveResultFile, FailureSaysCannotOpenAndKeepsTheEarlierFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("StatorCal.txt").toStdString();
    writeAll(path, "earlier run\r\n");
    // Where the new file would be written stands a directory.
    std::filesystem::create_directory(path + ".new");
    // The write goes through path + ".new". When that cannot be opened, the earlier file is left
    // untouched.
    const platform::Status s = saveResultFile(path, {"Q7"});
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.reason(), "Cannot open file");
    EXPECT_EQ(readAll(path), "earlier run\r\n");
}

TEST(SaveResultFile, MissingDirectoryFails) {
    QTemporaryDir dir;
    // The parent folder "gone" is not created, so the open fails with the same reason.
    const platform::Status s =
        saveResultFile(dir.filePath("gone/StatorCal.txt").toStdString(), {"Q7"});
    EXPECT_EQ(s.reason(), "Cannot open file");
}

}  // namespace
