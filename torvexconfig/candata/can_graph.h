#pragma once

#include "can_decoder.h"
#include "can_options_file.h"
#include "can_recorder.h"
#include "can_setup_form.h"

#include "platform/can_adapter.h"
#include "platform/gui/dialogs.h"
#include "platform/runtime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace torvex {

class TextControl;

// The countdown clock: a part is set only when it is in range, otherwise the
// clock keeps what it showed.
struct CanClock {
    std::optional<int> hours, minutes, seconds;
};

// What the status line shows, refreshed every second.
struct CanGraphStatus {
    int dataRate = 0;         // frames in the last full second
    uint64_t framesLost = 0;  // reported by the adapter since it was opened
    double busLoad = 0;       // percent of 500 kbit/s in the last full second
    std::string problem;      // a bus error or a lost adapter, else empty
};
std::string canStatusText(const CanGraphStatus& status);

// Bits a frame takes on the wire without stuffing: start, identifier,
// control, data, CRC with delimiter, acknowledge, end of frame and the
// 3-bit intermission (a standard 8-byte frame: 111).
int canFrameBits(const platform::CanFrame& frame);

// The time-window items of the "X-Axis" menu.
struct CanTimeWindow {
    const char* caption;  // "1s"
    int seconds;
};
inline constexpr std::array<CanTimeWindow, 14> kCanTimeWindows = {{
    {"1s", 1},
    {"2s", 2},
    {"5s", 5},
    {"10s", 10},
    {"30s", 30},
    {"1min", 60},
    {"5min", 300},
    {"10min", 600},
    {"30min", 1800},
    {"1h", 3600},
    {"2h", 7200},
    {"6h", 21600},
    {"12h", 43200},
    {"24h", 86400},
}};

// What the engine needs of its window.
class CanGraphHost {
public:
    virtual ~CanGraphHost() = default;
    virtual void addPoint(int channel, platform::Runtime::WallClock when, double value) = 0;
    virtual void clearPlot() = 0;
    // The time axis span and its scroll limit, then refit.
    virtual void setTimeSpan(double days) = 0;
    virtual void fitTimeAxis() = 0;
    // Switches the axis' automatic tracking off and sets its minimum.
    virtual void setAxisMinimum(CanAxis axis, double minimum) = 0;
    virtual void setAxisSpan(CanAxis axis, double span) = 0;
    // The caption of both "Save Start" and "Record".
    virtual void setRecordCaption(const std::string& caption) = 0;
    virtual void showClock(const CanClock& clock) = 0;
    virtual void showStatus(const CanGraphStatus& status) = 0;
};

// The engine of "CAN Graph" (TForm_CANDATA): the adapter while the window is
// shown, decoding into the plot, the time windows, the axis limits, the
// recording and "Torque=0". Timer1 reads, Timer2 records, Watchtimer counts
// the seconds.
class CanGraph {
public:
    static constexpr int kReadIntervalMs = 10;
    static constexpr int kRecordIdleIntervalMs = 5000;  // Timer2 while not recording
    static constexpr int kWatchIntervalMs = 1000;
    // At this recording interval and below only every 10th value is plotted.
    static constexpr int kThinningIntervalMs = 50;
    static constexpr double kPointsPerChannel = 100000;
    static constexpr int kBitRate = 500000;
    static constexpr uint32_t kTorqueZeroCommand = 1201;

    CanGraph(platform::Runtime& runtime, platform::CanAdapter& adapter, platform::Dialogs& dialogs,
             CanSetupForm& setup, const TextControl& receiveIdentifier,
             const std::string& settingsDir);
    ~CanGraph();
    CanGraph(const CanGraph&) = delete;
    CanGraph& operator=(const CanGraph&) = delete;

    void setHost(CanGraphHost* host) { host_ = host; }

    void FormShow();
    void FormClose();
    void Button1Click();  // "Start Graph"
    void Button2Click();  // "Stop Graph"
    void Timer1Timer();
    void Timer2Timer();
    void WatchtimerTimer();
    // "X-Axis" items, by index into kCanTimeWindows.
    void timeWindowClick(int index);
    void Zoomtofit1Click();
    void ClearAll1Click();
    // "Save Start" and "Record": start or stop a recording.
    void Save1Click();
    void orque01Click();  // "Torque=0"
    // An axis limit edit changed: the axis' minimum and maximum texts.
    void axisLimitsChanged(CanAxis axis, const std::string& minimum, const std::string& maximum);

    bool recording() const { return recorder_.isOpen(); }
    int recordSeconds() const { return RecordSeconds; }
    int dataRate() const { return DataRate; }
    // Frames read since the window was last shown.
    uint64_t framesRead() const { return framesRead_; }
    double maxSampleRate() const { return MaxSampleRate; }
    const CanValues& latestValues() const { return latest_; }
    const CanGraphStatus& status() const { return status_; }

    std::unique_ptr<platform::Timer> Timer1, Timer2, Watchtimer;

private:
    void startRecording();
    void stopRecording();
    // A write failed or the bus went: the recording ends, the file closed.
    void endRecording(const std::string& why);
    void readFailed(uint32_t status);
    std::string timeField() const;

    platform::Runtime& runtime_;
    platform::CanAdapter& adapter_;
    platform::Dialogs& dialogs_;
    CanSetupForm& setup_;
    const TextControl& receiveIdentifier_;
    CanOptionsFile options_;
    CanGraphHost* host_ = nullptr;

    CanValues latest_{};
    CanThinning thinning_;
    int FrameCount = 0;
    uint64_t framesRead_ = 0;
    int DataRate = 0;
    int64_t bitsThisSecond_ = 0;
    double MaxSampleRate = 0;
    CanGraphStatus status_;

    CanRecorder recorder_;
    CanTimeFormat timeFormat_ = CanTimeFormat::Ms;
    int64_t recordStartMs_ = 0;
    int RecordSeconds = 0;
};

}  // namespace torvex
