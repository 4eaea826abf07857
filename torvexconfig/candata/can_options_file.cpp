/*
 * Loads and saves the "CAN setup" form and the graph's axis limits and time span in an INI file in
 * the settings directory. Each channel row is a "Channel<n>" section whose keys come from kRowKeys
 * through member pointers, so loading and saving walk the same table. Every call opens the file
 * anew. A save goes on writing after a failed key and returns false if any write failed.
 */
#include "can_options_file.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text_format.h"

#include <charconv>
#include <limits>

namespace torvex {

namespace {

// A row's keys in file order: a list stored as its entry index (with the
// index a missing key gives) or an edit stored as its text.
struct RowKey {
    // Exactly one of choice and text is set in each entry. Only choice entries use fallback.
    const char* key;
    ChoiceControl CanChannelRow::*choice;
    TextControl CanChannelRow::*text;
    int fallback;
};
// Loading applies the keys in this order and saving writes them in this order.
constexpr RowKey kRowKeys[] = {
    {"Value", &CanChannelRow::Value, nullptr, ChoiceControl::kNone},
    {"Y-Axis", &CanChannelRow::YAxis, nullptr, ChoiceControl::kNone},
    {"On / Off", &CanChannelRow::OnOff, nullptr, 1},  // "OFF"
    {"Color", &CanChannelRow::Color, nullptr, 0},
    {"Identifier", nullptr, &CanChannelRow::Identifier, 0},
    {"Name", nullptr, &CanChannelRow::CustomName, 0},
    {"Byte", &CanChannelRow::Byte, nullptr, 0},  // "Byte0-3"
    {"Multiplier", nullptr, &CanChannelRow::Multiplier, 0},
};

constexpr const char* kSaveData = "Save Data";
constexpr const char* kSampleRate = "Sample rate";
constexpr const char* kTimeFormat = "Time format";
constexpr int kDefaultSampleRate = 5;  // "500ms"
constexpr int kDefaultTimeFormat = 0;  // "ms"
constexpr const char* kCountdown = "Countdown";
constexpr const char* kCountdownTime = "Time";
constexpr const char* kDefaultCountdown = "0";

// Torque, speed, temperature: the order of CanAxis.
constexpr const char* kAxisSections[kCanAxes] = {"Nm-Axis", "RPM-Axis", "Temp-Axis"};
constexpr const char* kYmin = "Ymin";
constexpr const char* kYmax = "Ymax";
constexpr const char* kXAxis = "X-Axis";
constexpr const char* kSpan = "Span";

int readIndex(const platform::IniFile& ini, const std::string& section, const char* key,
              int fallback) {
    // A value that does not fit in an int becomes kNone instead of being truncated.
    const long value = ini.readInteger(section, key, fallback);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return ChoiceControl::kNone;
    return static_cast<int>(value);
}

std::string shortestText(double value) {
    char buffer[32];
    // Without a format, to_chars gives the shortest text that reads back to the same double: 0.5
    // gives "0.5" and 1.0 gives "1". Thirty-two characters hold any double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

CanOptionsFile::CanOptionsFile(const std::string& settingsDir)
    : path_(platform::joinPath(settingsDir, kCanOptionsFile)) {}

std::string CanOptionsFile::channelSection(int row) {
    // Zero-based: the first row is "Channel0".
    return "Channel" + std::to_string(row);
}

void CanOptionsFile::loadSetup(CanSetupForm& form) const {
    const platform::IniFile ini(path_);
    for (int i = 0; i < kCanChannels; ++i) {
        CanChannelRow& row = form.rows[static_cast<size_t>(i)];
        const std::string section = channelSection(i);
        for (const RowKey& k : kRowKeys) {
            // A missing choice key selects its fallback. A missing text key gives an empty edit.
            if (k.choice)
                (row.*k.choice).select(readIndex(ini, section, k.key, k.fallback));
            else
                (row.*k.text).setText(ini.readString(section, k.key, ""));
        }
    }
    form.ComboBox1.select(readIndex(ini, kSaveData, kSampleRate, kDefaultSampleRate));
    form.RadioGroup1.select(readIndex(ini, kSaveData, kTimeFormat, kDefaultTimeFormat));
    form.Edit17.setText(ini.readString(kCountdown, kCountdownTime, kDefaultCountdown));
}

CanGraphSettings CanOptionsFile::loadGraphSettings() const {
    const platform::IniFile ini(path_);
    CanGraphSettings settings;
    for (int a = 0; a < kCanAxes; ++a) {
        CanAxisLimits& limits = settings.axes[static_cast<size_t>(a)];
        // A missing key keeps the limit that CanGraphSettings starts with.
        limits.minimum = ini.readString(kAxisSections[a], kYmin, limits.minimum);
        limits.maximum = ini.readString(kAxisSections[a], kYmax, limits.maximum);
    }
    // A span that is no positive number would leave the plot without a time axis.
    const auto span = platform::parseDouble(ini.readString(kXAxis, kSpan, ""));
    if (span && *span > 0) settings.spanDays = *span;
    return settings;
}

bool CanOptionsFile::saveRows(const CanSetupForm& form) const {
    platform::IniFile ini(path_);
    bool written = true;
    for (int i = 0; i < kCanChannels; ++i) {
        const CanChannelRow& row = form.rows[static_cast<size_t>(i)];
        const std::string section = channelSection(i);
        for (const RowKey& k : kRowKeys) {
            const bool ok = k.choice ? ini.writeInteger(section, k.key, (row.*k.choice).index())
                                     : ini.writeString(section, k.key, (row.*k.text).text());
            written = ok && written;
        }
    }
    return written;
}

bool CanOptionsFile::saveRecordingOptions(const CanSetupForm& form) const {
    platform::IniFile ini(path_);
    bool written = ini.writeInteger(kSaveData, kSampleRate, form.ComboBox1.index());
    // The write comes before "&& written" so that an earlier failure does not skip it.
    written = ini.writeInteger(kSaveData, kTimeFormat, form.RadioGroup1.index()) && written;
    return ini.writeString(kCountdown, kCountdownTime, form.Edit17.text()) && written;
}

bool CanOptionsFile::saveAxisLimits(CanAxis axis, const CanAxisLimits& limits) const {
    platform::IniFile ini(path_);
    const char* section = kAxisSections[static_cast<int>(axis)];
    const bool written = ini.writeString(section, kYmin, limits.minimum);
    // Ymax is written even when the Ymin write failed.
    return ini.writeString(section, kYmax, limits.maximum) && written;
}

bool CanOptionsFile::saveSpan(double spanDays) const {
    platform::IniFile ini(path_);
    // Stored as the shortest round-trip text, so loadGraphSettings reads back the same span.
    return ini.writeString(kXAxis, kSpan, shortestText(spanDays));
}

}  // namespace torvex
