/*
 * Runs the live CAN view and its recording on three timers. Timer1 drains the adapter, decodes
 * each frame into latest_ and sends the points to be plotted to the host. Timer2 writes a line of
 * latest_ to the open recording at the record interval. Watchtimer updates the data rate, bus
 * load, lost frames and countdown clock, and stops a recording once it has run its set number of
 * seconds. host_ may be null, so every call to it is guarded. A recording begins in startRecording
 * and is closed by stopRecording (user or time limit) or by endRecording (a failure, reported with
 * its reason).
 */
#include "can_graph.h"

#include "torvexconfig/parameters/form_controls.h"

#include "platform/text_format.h"

#include <cmath>
#include <filesystem>

namespace torvex {

namespace {

using platform::CanAdapter;
using platform::CanFrame;

// Window lengths are in seconds, while the host's time span is in days.
constexpr double kSecondsPerDay = 86400;
constexpr int kRateWidth = 7;
constexpr uint32_t kLargestStandardId = 0x7FF;
constexpr int kHoursInRange = 24;
constexpr int kSixty = 60;

// Frame bits without data: start 1, identifier 11, RTR 1, IDE 1, r0 1, DLC 4,
// CRC 15 + delimiter 1, ACK 2, end of frame 7, intermission 3.
constexpr int kStandardOverheadBits = 47;
// Extended: 18 more identifier bits, SRR and r1.
constexpr int kExtendedOverheadBits = 67;

constexpr const char* kModuleError = "CAN module error";
constexpr const char* kAdapterLost = "CAN adapter lost";
constexpr const char* kBusError = "CAN bus error";

// By CanAxis.
constexpr std::array<const char*, kCanAxes> kLimitMessages = {
    "Y Max must be greater than Y Min",
    "Y Max must be greater than Y Min",
    "Y Max must be higher than Y Min",
};

// A name without an extension gets ".ltt": "run" becomes "run.ltt", while "run.csv" is kept as it
// is.
std::string withLttExtension(const std::string& path) {
    return std::filesystem::path(path).has_extension() ? path : path + ".ltt";
}

}  // namespace

std::string canStatusText(const CanGraphStatus& status) {
    std::string text = "Data rate: " + std::to_string(status.dataRate) +
                       " frames/s    Frames lost: " + std::to_string(status.framesLost) +
                       "    Bus load: " + platform::formatFixed(status.busLoad, 1) + " %";
    if (!status.problem.empty()) text += "    " + status.problem;
    return text;
}

// A full standard frame counts 47 + 8 × 8 = 111 bits. The length is capped at 8, and stuff bits
// are not counted.
int canFrameBits(const CanFrame& frame) {
    const int overhead = frame.type == 0 ? kStandardOverheadBits : kExtendedOverheadBits;
    return overhead + 8 * std::min<int>(frame.length, 8);
}

CanGraph::CanGraph(platform::Runtime& runtime, CanAdapter& adapter, platform::Dialogs& dialogs,
                   CanSetupForm& setup, const TextControl& receiveIdentifier,
                   const std::string& settingsDir)
    : Timer1(runtime.createTimer(kReadIntervalMs, false)),
      Timer2(runtime.createTimer(kRecordIdleIntervalMs, false)),
      Watchtimer(runtime.createTimer(kWatchIntervalMs, true)),
      runtime_(runtime),
      adapter_(adapter),
      dialogs_(dialogs),
      setup_(setup),
      receiveIdentifier_(receiveIdentifier),
      options_(settingsDir) {
    Timer1->onTimer = [this] { Timer1Timer(); };
    Timer2->onTimer = [this] { Timer2Timer(); };
    Watchtimer->onTimer = [this] { WatchtimerTimer(); };
}

// All timers stop before the recorder closes, so no tick runs while the object is being torn down.
CanGraph::~CanGraph() {
    Timer1->stop();
    Timer2->stop();
    Watchtimer->stop();
    recorder_.close();
}

// The adapter is closed before init, so showing the form again restarts it from scratch. On
// failure, Timer1 stays stopped and the problem is both shown in the status and reported in a
// message.
void CanGraph::FormShow() {
    Timer1->stop();
    adapter_.close();
    status_.problem.clear();
    framesRead_ = 0;
    if (adapter_.init(CanAdapter::kBitTiming500k, 0) != CanAdapter::kStatusOk) {
        adapter_.close();
        status_.problem = kModuleError;
        if (host_) host_->showStatus(status_);
        dialogs_.showMessage(kModuleError);
        return;
    }
    if (host_) host_->showStatus(status_);
    Timer1->start();
}

// Closing ends a running recording too: the file is complete and closed,
// rather than written on with values nobody reads any more.
void CanGraph::FormClose() {
    // Reading stops before the adapter closes, so no tick reads from a closed adapter.
    Timer1->stop();
    adapter_.close();
    if (recording()) stopRecording();
}

void CanGraph::Button1Click() {
    Timer1->start();
}

void CanGraph::Button2Click() {
    Timer1->stop();
}

void CanGraph::Timer1Timer() {
    const CanDecodeRows rows = decodeRowsOf(setup_);
    // When not recording, Timer2 holds the idle interval, so whether thinning applies depends on
    // that value against kThinningIntervalMs.
    const bool thin = Timer2->interval() <= kThinningIntervalMs;
    // The frames of one drain came within the last tick: one time for all.
    const platform::Runtime::WallClock now = runtime_.wallClock();
    CanFrame frame;
    uint32_t status;
    // The drain runs until any status other than OK. Only the no-adapter and bus-error bits count
    // as a failure; any other status just ends this tick.
    while ((status = adapter_.read(frame)) == CanAdapter::kStatusOk) {
        ++FrameCount;
        ++framesRead_;
        bitsThisSecond_ += canFrameBits(frame);
        const CanDecoded decoded = SortInMessage(frame, rows, thin, thinning_);
        for (int i = 0; i < decoded.count; ++i) {
            const CanChannelValue& v = decoded.values[static_cast<size_t>(i)];
            // latest_ takes every value, plotted or not, so recorded lines always hold the newest
            // value of each channel.
            latest_[static_cast<size_t>(v.channel)] = v.value;
            if (v.plot && host_) host_->addPoint(v.channel, now, v.value);
        }
    }
    if (status & (CanAdapter::kStatusNoAdapter | CanAdapter::kStatusBusError)) readFailed(status);
}

// A lost adapter stops reading and closes it. A bus error leaves Timer1 running, so reading is
// tried again on the next tick.
void CanGraph::readFailed(uint32_t status) {
    const bool gone = (status & CanAdapter::kStatusNoAdapter) != 0;
    status_.problem = gone ? kAdapterLost : kBusError;
    if (gone) {
        Timer1->stop();
        adapter_.close();
    }
    if (host_) host_->showStatus(status_);
    if (!recording()) return;
    // The values of the frames read before the failure are kept in a last line.
    if (recorder_.write(lttLine(timeField(), latest_)))
        endRecording(status_.problem);
    else
        endRecording("cannot write " + recorder_.error());
}

void CanGraph::timeWindowClick(int index) {
    // An index outside the window table is ignored.
    if (index < 0 || index >= static_cast<int>(kCanTimeWindows.size())) return;
    const CanTimeWindow& window = kCanTimeWindows[static_cast<size_t>(index)];
    const double spanDays = window.seconds / kSecondsPerDay;
    if (host_) host_->setTimeSpan(spanDays);
    // The rate is kPointsPerChannel spread over the window, e.g. kPointsPerChannel / 60 for a 60 s
    // window.
    MaxSampleRate = kPointsPerChannel / window.seconds;
    dialogs_.showMessage(
        "Maximum sample rate =" + platform::formatInt(std::lround(MaxSampleRate), kRateWidth) +
        " Samples / s\nCurrent data rate  =" + platform::formatInt(DataRate, kRateWidth) +
        " Samples / s");
    // Only the first window's span is saved to the options.
    if (index == 0 && !options_.saveSpan(spanDays))
        dialogs_.showMessage("Cannot write " + options_.path());
}

void CanGraph::Zoomtofit1Click() {
    if (host_) host_->fitTimeAxis();
}

void CanGraph::ClearAll1Click() {
    if (host_) host_->clearPlot();
}

void CanGraph::axisLimitsChanged(CanAxis axis, const std::string& minimum,
                                 const std::string& maximum) {
    const auto low = platform::parseDouble(minimum);
    if (!low) return;
    // The minimum is applied as soon as it parses, even if the maximum is then refused.
    if (host_) host_->setAxisMinimum(axis, *low);
    const auto high = platform::parseDouble(maximum);
    // A maximum equal to the minimum, e.g. "0" and "0", is refused like a smaller one. In that
    // case nothing is saved.
    if (!high || *high - *low <= 0) {
        dialogs_.showMessage(kLimitMessages[static_cast<size_t>(axis)]);
        return;
    }
    if (host_) host_->setAxisSpan(axis, *high - *low);
    // The limits are saved as the texts typed, not as the parsed numbers.
    if (!options_.saveAxisLimits(axis, {minimum, maximum}))
        dialogs_.showMessage("Cannot write " + options_.path());
}

void CanGraph::Save1Click() {
    if (recording())
        stopRecording();
    else
        startRecording();
}

void CanGraph::startRecording() {
    const auto chosen = dialogs_.saveFileName("Record", "CAN recordings (*.ltt)", "");
    if (!chosen || chosen->empty()) return;
    const std::string path = withLttExtension(*chosen);
    std::error_code ec;
    // exists with an error code returns false on a failed check, so the file is then opened
    // without asking.
    if (std::filesystem::exists(path, ec) &&
        dialogs_.messageBox("The file already exists", "Do you want to overwrite it?",
                            {platform::DialogButton::Yes, platform::DialogButton::No},
                            platform::MessageIcon::Question) != platform::DialogButton::Yes)
        return;
    if (!recorder_.open(path)) {
        dialogs_.showMessage("Cannot open file");
        return;
    }
    // An interval of zero or less falls back to the idle interval.
    const int interval = setup_.recordIntervalMs();
    Timer2->setInterval(interval > 0 ? interval : kRecordIdleIntervalMs);
    // A radio index below zero, with no item chosen, is read as the first format.
    timeFormat_ = static_cast<CanTimeFormat>(std::max(0, setup_.RadioGroup1.index()));
    CanNames names;
    for (size_t i = 0; i < names.size(); ++i) names[i] = setup_.rows[i].CustomName.text();
    // A failed header write goes through endRecording, so the file is closed and the reason is
    // shown.
    if (!recorder_.write(lttHeader(names))) {
        endRecording("cannot write " + recorder_.error());
        return;
    }
    // Elapsed time counts from after the header, and the seconds for the time limit start at zero.
    recordStartMs_ = runtime_.nowMs();
    RecordSeconds = 0;
    Timer2->start();
    if (host_) host_->setRecordCaption("Stop");
}

void CanGraph::stopRecording() {
    Timer2->stop();
    Timer2->setInterval(kRecordIdleIntervalMs);
    // Only a failed close is reported; a normal stop shows no message.
    const bool complete = recorder_.close();
    if (host_) host_->setRecordCaption("Record");
    if (!complete)
        dialogs_.showMessage("The recording is incomplete: cannot write " + recorder_.error());
}

// Unlike stopRecording, this always reports why the recording ended and names its file.
void CanGraph::endRecording(const std::string& why) {
    Timer2->stop();
    Timer2->setInterval(kRecordIdleIntervalMs);
    recorder_.close();
    if (host_) host_->setRecordCaption("Record");
    dialogs_.showMessage("The recording has ended (" + why + "); its file " + recorder_.path() +
                         " is closed.");
}

// Time since recordStartMs_ and the wall clock are both passed, and the recording's time format
// picks between them.
std::string CanGraph::timeField() const {
    return lttTimeField(timeFormat_, runtime_.nowMs() - recordStartMs_, runtime_.wallClock());
}

void CanGraph::Timer2Timer() {
    if (!recording()) return;
    if (!recorder_.write(lttLine(timeField(), latest_)))
        endRecording("cannot write " + recorder_.error());
}

// Edit17 is the recording limit in seconds; a text that is not a number, or is zero or less, means
// no limit.
void CanGraph::WatchtimerTimer() {
    const long long n = platform::parseInt(setup_.Edit17.text()).value_or(0);
    // The check comes before the count: with n = 10, RecordSeconds reaches 11 on the eleventh
    // tick, and the recording stops on the twelfth.
    if (n > 0 && RecordSeconds > n && recording()) stopRecording();
    if (recording()) ++RecordSeconds;
    // The data rate is the number of frames counted since the previous watch tick.
    DataRate = FrameCount;
    FrameCount = 0;
    status_.dataRate = DataRate;
    // The bus load is the bits of the frames since the last tick as a percentage of kBitRate.
    status_.busLoad = 100.0 * static_cast<double>(bitsThisSecond_) / kBitRate;
    bitsThisSecond_ = 0;
    status_.framesLost = adapter_.framesLost();

    // Remaining seconds: r = 3725 gives 1 h 2 min 5 s. A negative r, as when there is no limit, or
    // more than 24 hours leaves those fields at CanClock's defaults.
    const long long r = n - RecordSeconds;
    CanClock clock;
    const long long hours = r / 3600;
    const long long minutes = (r % 3600) / kSixty;
    const long long seconds = (r % 3600) % kSixty;
    if (hours >= 0 && hours <= kHoursInRange) clock.hours = static_cast<int>(hours);
    if (minutes >= 0 && minutes < kSixty) clock.minutes = static_cast<int>(minutes);
    if (seconds >= 0 && seconds < kSixty) clock.seconds = static_cast<int>(seconds);
    if (host_) {
        host_->showClock(clock);
        host_->showStatus(status_);
    }
}

void CanGraph::orque01Click() {
    const auto id = platform::parseInt(receiveIdentifier_.text());
    // Only a standard identifier, 0..0x7FF, is accepted.
    if (!id || *id < 0 || *id > kLargestStandardId) {
        dialogs_.showMessage("Torque=0 not sent: the Receive Identifier \"" +
                             receiveIdentifier_.text() + "\" is not a CAN identifier");
        return;
    }
    CanFrame frame;
    frame.id = static_cast<uint32_t>(*id);
    frame.type = 0;
    frame.length = 8;
    // Bytes 0..3 stay 0; the command goes into bytes 4..7, little-endian.
    for (size_t i = 0; i < 4; ++i)
        frame.data[4 + i] = static_cast<uint8_t>((kTorqueZeroCommand >> (8 * i)) & 0xFF);
    // Any status other than OK is reported as the adapter not being ready.
    if (adapter_.write(frame) != CanAdapter::kStatusOk)
        dialogs_.showMessage("Torque=0 not sent: the CAN adapter is not ready");
}

}  // namespace torvex
