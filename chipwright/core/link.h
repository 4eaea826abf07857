#pragma once

// The serial link to the target: port, control lines, time-out timers and the
// send/receive primitives every boot-ROM and flash-loader step is built on.
// No widgets: the window passes in the port, the runtime and a log sink.

#include "platform/runtime.h"
#include "platform/serial_port.h"
#include "signal_lines.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace chipwright {

using LogSink = std::function<void(const std::string&)>;

// The "Signals" page: which lines carry ONLINE and RESET (selection rules in
// signal_lines.h), their active levels and the reset pulse length.
struct SignalConfig {
    SignalLines lines;
    bool onlineLevelHigh = false;  // RG_OL_LEVEL: "low" at every start
    bool resetLevelHigh = false;   // RB_RST_LEVEL
    int resetTimeMs = 10;          // the reset pulse
};

// Run state of the link. The engines own it; the window reads it and changes
// it only through the link's named operations.
struct LinkState {
    bool portOpen = false;         // the port was opened for the port number in use
    bool connected = false;        // the boot ROM answered the start characters
    bool echoMode = false;         // the line echoes every byte sent (K-line)
    int linkError = 0;             // 0 none; 1 time-out; counts failed command bytes
    bool abortRequested = false;   // Abort, Quit, Disconnect
    uint16_t runningChecksum = 0;  // sum of the data bytes of the last boot-ROM transfer
    int bootRomActivity = 255;     // 255 not connected, 0 idle, 1..5 the running operation
    uint8_t lookAhead = 0;         // the byte the last PollChar took
    bool lookAheadValid = false;
};

enum class TraceEvent { Open, Close, In, Out };
// Sees every byte in and out, and the opening and closing of the port.
using LinkTraceSink = std::function<void(TraceEvent, const uint8_t* data, size_t size)>;

enum class OpenError { None, NoSuchPort, OpenFailed };
struct OpenResult {
    OpenError error = OpenError::None;
    std::string errorText;  // the port's own text for OpenFailed
    bool ok() const { return error == OpenError::None; }
};

class Link {
public:
    // Bytes of the transmit queue (and of the receive queue).
    static constexpr int kQueueSize = 4096;
    // Writers wait until this much of the transmit queue is free again.
    static constexpr int kMinWriteSpace = 100;
    // An echo or a single expected character comes within a second or never.
    static constexpr int kEchoWaitMs = 1000;
    // A command byte's acknowledgement: 1000 passes of 1 ms, about a second.
    static constexpr int kCommandReplyPasses = 1000;
    static constexpr int kCommandReplyWaitMs = 1000;
    // Pause after every boot-ROM byte; the ROM needs a moment between bytes.
    static constexpr int kSpinDelayMs = 1;
    // A transmit queue that does not drain for this long belongs to a dead port.
    static constexpr int kWriteStallMs = 5000;
    // Most bytes one packed S-record line may carry.
    static constexpr int kMaxPackedBytes = 512;

    // portExists tells a missing port from one that fails to open; without it
    // every failure counts as OpenFailed.
    Link(platform::SerialPort& port, platform::Runtime& runtime, LogSink log = {},
         std::function<bool(int)> portExists = {});
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    const LinkState& state() const { return state_; }
    // Abort, Quit and Disconnect: the running operation stops at its next look.
    void requestAbort() { state_.abortRequested = true; }
    // A wait counted outside the link (the erase countdown) starts afresh ...
    void ClearErrorAndAbort() {
        state_.linkError = 0;
        state_.abortRequested = false;
    }
    // ... and ends with a time-out.
    void SignalTimeout() { state_.linkError = 1; }
    // A new time limit inside an operation: the abort request stays.
    void ClearLinkError() { state_.linkError = 0; }
    // The line type, as the handshake found it (tests set it directly).
    void setEchoMode(bool on) { state_.echoMode = on; }
    // 255 not connected, 0 idle, 1..5 a boot-ROM operation; the loader sets it after Call.
    void setBootRomActivity(int activity) { state_.bootRomActivity = activity; }
    SignalConfig& signalConfig() { return signals_; }
    platform::SerialPort& port() { return port_; }
    platform::Runtime& runtime() { return runtime_; }

    void setLogSink(LogSink log) { log_ = std::move(log); }
    void Log(const std::string& line) const;
    void setTraceSink(LinkTraceSink sink);

    // Timer1: the time-out clock of every protocol wait; sets linkError to 1
    // each time its interval runs out until it is stopped.
    platform::Timer& timer1() { return *timer1_; }
    // Sets the interval and enables the timer (an enabled timer keeps its
    // period when the interval is the same).
    void StartTimer1(int ms);
    // A fresh period from now, whatever the timer was doing.
    void RestartTimer1(int ms);
    void StopTimer1();

    void ProcessMessages();
    void SpinDelay();

    bool SendText(std::string_view text);
    bool SendByte(uint8_t byte);
    bool SendCommandByte(uint8_t byte, uint8_t expectedReply);
    bool ExpectText(std::string_view text);
    std::optional<uint8_t> ReadCharWait(int ms);
    std::optional<uint8_t> ReadCharNow();
    bool PollChar();
    uint8_t GetChar() const { return state_.lookAhead; }
    void FlushInput();
    // Sends an S-record line as its two type characters and the bytes of its
    // hex pairs in one write; returns the number of bytes sent. *echoOk (when
    // given) tells whether every echo matched in echo mode.
    int SendPackedLine(std::string_view line, bool* echoOk = nullptr);
    // The component's plain write, without echo handling; false when not all was queued.
    bool WriteRaw(const uint8_t* data, int size);
    // Waits, keeping the window alive, until the port and the driver below it
    // have sent every queued byte: a reply can only follow the last one, and at
    // 9600 baud tens of KiB take seconds to leave. Queues the port cannot see
    // (a pseudo-terminal's, an adapter's) are covered by the line time of what
    // was written. whileWaiting runs on every turn (e.g. to take echoes). False
    // when the port is gone, stalled for kWriteStallMs, or the user aborted.
    bool WaitUntilSent(const std::function<void()>& whileWaiting = {});

    void SetOnlineLine(bool active);
    void SetResetLine(bool active);
    // Waits the reset time.
    void Wait10ms();

    // Milliseconds since local midnight through the runtime's wall clock.
    int64_t TimeOfDayMs() const;

    // Closes the port if open and opens it afresh at the given rate, 8N1,
    // no flow control. Logs "COM n open" on success.
    OpenResult OpenLink(int comNumber, int baud);
    // Disconnect: discard input, ONLINE inactive, a reset pulse, close.
    void CloseLink();
    // Quit: discard input and close without the reset pulse.
    void ClosePortQuietly();
    bool SetRate(int baud);
    bool SetStopBits(platform::StopBits stopBits);

private:
    // The protocol engines drive the state directly.
    friend class BootRomEngine;
    LinkState& mutableState() { return state_; }

    bool WaitForWriteSpace();
    // Pumps messages while more() holds; false when the port closed or its
    // transmit queue stood still for kWriteStallMs.
    bool PumpWhileSending(const std::function<bool()>& more, const std::function<void()>& eachTurn);
    std::optional<uint8_t> WaitEcho();
    void TracePort(platform::TraceDirection direction, const uint8_t* data, size_t size);
    void DriveLine(int line, bool asserted);
    void NoteWritten(int bytes);

    platform::SerialPort& port_;
    platform::Runtime& runtime_;
    LogSink log_;
    std::function<bool(int)> portExists_;
    LinkTraceSink trace_;
    LinkState state_;
    SignalConfig signals_;
    std::unique_ptr<platform::Timer> timer1_;
    std::unique_ptr<platform::Timer> resetTimer_;
    // When the last byte written can have left at the earliest, at line rate.
    int64_t lineFreeAtUs_ = 0;
};

}  // namespace chipwright
