/*
 * Builds the text of ".ltt" recording lines and writes it through a C file handle. lttTimeField
 * picks one of four time forms and reads the local clock only when the form is not Ms; lttHeader
 * and lttLine join fields with tabs and end each line with CR LF. CanRecorder opens with
 * truncation, then writes and flushes each string. It keeps only the first error text until the
 * next open(), so error() names the earliest failing step even when a later close() fails too.
 */
#include "can_recorder.h"

#include "platform/text_format.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

namespace torvex {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr int kMsWidth = 15;
constexpr int kValueWidth = 10;
constexpr int kValueDecimals = 3;
constexpr int kWinTimeWidth = 15;
constexpr int kWinTimeDigits = 9;  // 15 characters for a fraction below 1
constexpr double kMsPerDay = 86400000.0;

std::tm localTm(std::chrono::system_clock::time_point now, int& msOfSecond) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // Floor division for times before the epoch. Integer division truncates toward zero, so one
    // second is taken off when there is a negative remainder. For ms = -1500: the quotient is -1
    // and the remainder -500, so seconds = -2 and msOfSecond = 500, which keeps msOfSecond in
    // 0..999.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    msOfSecond = static_cast<int>(ms - static_cast<int64_t>(seconds) * 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return tm;
}

// Whole numbers only: no locale reaches these.
std::string clockText(const std::tm& tm) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

std::string dateText(const std::tm& tm) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900);
    return buffer;
}

std::string winTime(const std::tm& tm, int msOfSecond) {
    // Milliseconds since local midnight. At 12:00:00.000 this is 43,200,000, which divided by
    // 86,400,000 gives 0.5 and prints as "5.000000000E-01", exactly 15 characters.
    const double ms = ((tm.tm_hour * 60.0 + tm.tm_min) * 60.0 + tm.tm_sec) * 1000.0 + msOfSecond;
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, ms / kMsPerDay,
                                   std::chars_format::scientific, kWinTimeDigits);
    // If to_chars fails, the field falls back to "0", which is then padded like any other value.
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    // Turns the exponent's 'e' into the 'E' that the "%E" form gives.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Pads on the left with spaces up to 15 characters; a longer text is kept whole.
    if (static_cast<int>(text.size()) < kWinTimeWidth)
        text.insert(0, kWinTimeWidth - text.size(), ' ');
    return text;
}

}  // namespace

std::string lttTimeField(CanTimeFormat format, int64_t msSinceStart,
                         std::chrono::system_clock::time_point now) {
    // Ms needs no wall-clock time, so it returns before the local time is worked out.
    if (format == CanTimeFormat::Ms) return platform::formatInt(msSinceStart, kMsWidth);
    int msOfSecond = 0;
    const std::tm tm = localTm(now, msOfSecond);
    switch (format) {
        case CanTimeFormat::Time:
            return clockText(tm);
        case CanTimeFormat::DateTime:
            return dateText(tm) + " " + clockText(tm);
        case CanTimeFormat::WinTime:
            return winTime(tm, msOfSecond);
        case CanTimeFormat::Ms:
            break;
    }
    // Reached only by a value outside the enum, so every path still returns an Ms field.
    return platform::formatInt(msSinceStart, kMsWidth);
}

std::string lttHeader(const CanNames& names) {
    // The header always has the "time" column plus one column for each of the kCanChannels names,
    // matching the field count of lttLine.
    std::string line = "time";
    for (const std::string& name : names) {
        line += '\t';
        line += name;
    }
    return line + kLineEnd;
}

std::string lttLine(const std::string& timeField, const CanValues& values) {
    std::string line = timeField;
    for (double value : values) {
        line += '\t';
        line += platform::formatFixed(value, kValueDecimals, kValueWidth);
    }
    return line + kLineEnd;
}

CanRecorder::~CanRecorder() {
    close();
}

bool CanRecorder::open(const std::string& path) {
    // Closes any earlier file first so a handle is never leaked. Any error that close records is
    // then wiped by the clear below.
    close();
    path_ = path;
    error_.clear();
    // Binary mode, so the CR LF line ends are written exactly as built.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        failWith(errno);
        return false;
    }
    return true;
}

// Flushed line by line: a line written is on the disk (or its failure known)
// before the next tick, and nothing is lost when the program ends abruptly.
bool CanRecorder::write(const std::string& text) {
    if (!file_) return false;
    // A short write and a failed flush both count as failure; errno is read straight after.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        failWith(errno);
        return false;
    }
    return true;
}

bool CanRecorder::close() {
    if (!file_) return true;
    const bool flushed = std::fflush(file_) == 0;
    // errno is saved after each call because fclose may overwrite the flush's code. A flush
    // failure is the cause reported first.
    const int flushErr = errno;
    const bool closed = std::fclose(file_) == 0;
    const int closeErr = errno;
    // Cleared before errors are reported, so a second close() finds no file and returns true.
    file_ = nullptr;
    if (!flushed)
        failWith(flushErr);
    else if (!closed)
        failWith(closeErr);
    return flushed && closed;
}

void CanRecorder::failWith(int err) {
    // Keeps only the first failure; later ones do not replace the cause.
    if (error_.empty()) error_ = path_ + ": " + std::strerror(err);
}

}  // namespace torvex
