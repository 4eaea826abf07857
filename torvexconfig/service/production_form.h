#pragma once

#include "torvexconfig/monitor/monitor_form.h"

#include "platform/status.h"

#include <array>
#include <string>
#include <vector>

namespace torvex {

// The "Keithley" window's fields Edit1 ... Edit101 without the widgets: the
// text each shows and its colour (green inside the limits, red outside, none
// before a check). Edit86 ... Edit93 are the diagnosis rotation's and live
// in its form.
class ProductionForm {
public:
    static constexpr int kFirstField = 1;
    static constexpr int kLastField = 101;
    static constexpr const char* kResetAlarmText = "Reset Alarm";  // Edit100 at start
    // The result file's name; where it lives is a setting.
    static constexpr const char* kResultFileName = "StatorCal.txt";

    explicit ProductionForm(DiagnosisForm& diagnosis);
    ProductionForm(const ProductionForm&) = delete;
    ProductionForm& operator=(const ProductionForm&) = delete;

    // n from kFirstField to kLastField.
    TestFieldControl& Edit(int n);
    const TestFieldControl& Edit(int n) const;

    // The 70 lines of the result file: Edit25 as typed, then Edit73-80,
    // Edit1-21, Edit29-49, Edit50-54 and Edit86-99, each with its decimal
    // point as a comma.
    std::vector<std::string> resultLines() const;

private:
    std::array<TestFieldControl, kLastField> own_;
    DiagnosisForm& diagnosis_;
};

// The first "." becomes ","; a "." in the last position, or none, leaves the
// text as it is.
std::string Komma(std::string text);

// Where "Save" writes: the [Result] File of ProductionTest.ini in the settings
// directory (a relative name counts from there), by default StatorCal.txt
// beside the settings.
std::string resultFilePath(const std::string& settingsDir);

// Writes the lines, each ended by CR LF, to a file beside path and puts it in
// place only when all were written: a failed save leaves an earlier file whole.
platform::Status saveResultFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace torvex
