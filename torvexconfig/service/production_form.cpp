/*
 * Maps field numbers 1 to 101 to text controls and turns them into the result file's lines. Fields
 * 86 to 93 are lent by the DiagnosisForm; the rest are held in own_. resultFilePath reads where to
 * save from an ini setting. saveResultFile writes a ".new" file beside the target and renames it
 * over the target only after every line went out.
 */
#include "production_form.h"

#include "platform/ini_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace torvex {

namespace {

// The fields after the part number, in the order of the result file.
constexpr std::pair<int, int> kResultRanges[] = {{73, 80}, {1, 21}, {29, 49}, {50, 54}, {86, 99}};
constexpr int kPartNumberField = 25;

constexpr const char* kSettingsFile = "ProductionTest.ini";
constexpr const char* kSettingsSection = "Result";
constexpr const char* kSettingsKey = "File";

// Returns a pointer to member for fields 86 to 93 and null for any other n, so Edit() knows which
// form holds the field: 88 gives index 2, &D::Edit88.
TestFieldControl DiagnosisForm::*diagnosisField(int n) {
    using D = DiagnosisForm;
    static constexpr TestFieldControl D::*kFields[] = {&D::Edit86, &D::Edit87, &D::Edit88,
                                                       &D::Edit89, &D::Edit90, &D::Edit91,
                                                       &D::Edit92, &D::Edit93};
    constexpr int kFirst = 86;
    const int i = n - kFirst;
    return i >= 0 && i < static_cast<int>(std::size(kFields)) ? kFields[i] : nullptr;
}

}  // namespace

ProductionForm::ProductionForm(DiagnosisForm& diagnosis) : diagnosis_(diagnosis) {
    // Edit100 is an own_ field, so this does not touch the diagnosis form.
    Edit(100).setText(kResetAlarmText);
}

TestFieldControl& ProductionForm::Edit(int n) {
    // Reuses the const lookup and casts the result back, so both overloads pick the field the same
    // way.
    return const_cast<TestFieldControl&>(std::as_const(*this).Edit(n));
}

const TestFieldControl& ProductionForm::Edit(int n) const {
    if (auto field = diagnosisField(n)) return diagnosis_.*field;
    // The own_ slots for 86 to 93 go unused. An n outside 1 to 101 makes at() throw
    // std::out_of_range.
    return own_.at(static_cast<size_t>(n - kFirstField));
}

std::vector<std::string> ProductionForm::resultLines() const {
    // The part number comes first and is kept as typed. The ranges add 8 + 21 + 21 + 5 + 14 = 69
    // fields, making 70 lines in all.
    std::vector<std::string> lines{Edit(kPartNumberField).text()};
    for (const auto& [first, last] : kResultRanges)
        for (int n = first; n <= last; ++n) lines.push_back(Komma(Edit(n).text()));
    return lines;
}

std::string Komma(std::string text) {
    const size_t dot = text.find('.');
    // "3.14" becomes "3,14" and "12." stays as it is. Only the first dot changes, so "1.2.3" gives
    // "1,2.3".
    if (dot != std::string::npos && dot + 1 < text.size()) text[dot] = ',';
    return text;
}

std::string resultFilePath(const std::string& settingsDir) {
    namespace fs = std::filesystem;
    const platform::IniFile ini((fs::path(settingsDir) / kSettingsFile).string());
    const std::string file =
        ini.readString(kSettingsSection, kSettingsKey, ProductionForm::kResultFileName);
    // An empty File value falls back to the default name, just as a missing key does.
    const fs::path path = file.empty() ? fs::path(ProductionForm::kResultFileName) : fs::path(file);
    // A relative name such as "out/StatorCal.txt" is joined to settingsDir; an absolute one is
    // used as given.
    return path.is_absolute() ? path.string() : (fs::path(settingsDir) / path).string();
}

platform::Status saveResultFile(const std::string& path, const std::vector<std::string>& lines) {
    // The temporary file sits in the same directory as path, so the rename stays in one directory.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return platform::Status::failed("Cannot open file");
        for (const std::string& line : lines) out << line << "\r\n";
        // Flushed before the check, so an error while writing the last buffered lines is caught
        // here.
        out.flush();
        if (!out) {
            out.close();
            // The partial temporary file is removed and path is left untouched. Every failure
            // gives the same reason text.
            std::remove(temporary.c_str());
            return platform::Status::failed("Cannot open file");
        }
    }
    std::error_code error;
    // rename puts the new file in place of any existing one. On error the old file stays and the
    // temporary file is deleted.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        return platform::Status::failed("Cannot open file");
    }
    return platform::Status::done();
}

}  // namespace torvex
