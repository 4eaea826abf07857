#pragma once

#include "can_setup_form.h"

#include <string>

namespace torvex {

// OptionCAN.ini: the sixteen channel rows and the recording options of "CAN
// setup", the axis limits and time span of the CAN window. Missing keys, a
// missing file and integers that are not decimal give the defaults; an entry
// index a list does not have leaves it without a selection.
class CanOptionsFile {
public:
    explicit CanOptionsFile(const std::string& settingsDir);

    const std::string& path() const { return path_; }

    // Every row and the recording options, from the file as it is now.
    void loadSetup(CanSetupForm& form) const;
    CanGraphSettings loadGraphSettings() const;

    // "Apply": each row's section with all eight keys, then "Save Data" and
    // "Countdown". False when the file could not be written.
    bool saveRows(const CanSetupForm& form) const;
    bool saveRecordingOptions(const CanSetupForm& form) const;

    // What the CAN window keeps: one axis's limit texts, the time span.
    bool saveAxisLimits(CanAxis axis, const CanAxisLimits& limits) const;
    bool saveSpan(double spanDays) const;

    // "Channel0" .. "Channel15".
    static std::string channelSection(int row);

private:
    std::string path_;
};

}  // namespace torvex
