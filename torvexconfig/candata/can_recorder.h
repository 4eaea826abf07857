#pragma once

#include "can_setup_form.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace torvex {

// "Time Format" of "CAN setup", in list order.
enum class CanTimeFormat { Ms = 0, Time = 1, DateTime = 2, WinTime = 3 };

using CanValues = std::array<double, kCanChannels>;
using CanNames = std::array<std::string, kCanChannels>;

// The time field of a recorded line:
// - Ms: milliseconds since the start, right-aligned in 15;
// - Time: local "HH:mm:ss" (Qt's locale-free short time form);
// - DateTime: local "dd.MM.yyyy HH:mm:ss" (numeric, so spreadsheets read it;
//   Qt's locale-free short date would spell the month);
// - WinTime: the local time of day as a fraction of a day, "%15.9E" with ".".
std::string lttTimeField(CanTimeFormat format, int64_t msSinceStart,
                         std::chrono::system_clock::time_point now);
// "time", then a tab and each name; CR LF.
std::string lttHeader(const CanNames& names);
// The time field, then a tab and each value as "%10.3f" with "."; CR LF.
std::string lttLine(const std::string& timeField, const CanValues& values);

// A ".ltt" recording file. Every line reaches the disk before the next tick,
// and every write is checked: the caller ends the recording on the first
// failure, with error() saying why.
class CanRecorder {
public:
    CanRecorder() = default;
    ~CanRecorder();
    CanRecorder(const CanRecorder&) = delete;
    CanRecorder& operator=(const CanRecorder&) = delete;

    // Creates or truncates the file; false when it cannot.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    bool write(const std::string& text);
    // False when the last data could not be written.
    bool close();

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    void failWith(int err);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace torvex
