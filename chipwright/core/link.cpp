/*
 * Drives a programming target over a serial port: it writes single bytes, text and packed hex
 * lines, checks their echoes while echo mode is on, waits for command replies and switches the
 * online and reset modem lines. All waiting pumps the runtime's message loop, so the abort flag
 * and timers in state_ can change during a send. lineFreeAtUs_ estimates when the last written
 * byte leaves the wire; WaitUntilSent and every echo wait depend on it. OpenLink must succeed
 * before any send, because each send or read fails on a closed port. CloseLink pulses the reset
 * line for the reset time before closing.
 */
#include "link.h"

#include "platform/text_format.h"
#include "text_utils.h"

#include <algorithm>
#include <vector>

namespace chipwright {

// timer1_ starts disabled; once started, its first tick after the interval marks the link as
// failed through state_.linkError. resetTimer_ is one-shot: its tick sets tag 1 and disables
// itself, which ends the loop in Wait10ms.
Link::Link(platform::SerialPort& port, platform::Runtime& runtime, LogSink log,
           std::function<bool(int)> portExists)
    : port_(port), runtime_(runtime), log_(std::move(log)), portExists_(std::move(portExists)) {
    timer1_ = runtime_.createTimer(1000, false);
    timer1_->onTimer = [this] { state_.linkError = 1; };
    resetTimer_ = runtime_.createTimer(10, false);
    resetTimer_->onTimer = [this] {
        resetTimer_->setTag(1);
        resetTimer_->setEnabled(false);
    };
}

// The port's trace sink may capture this object, so it is cleared before the Link goes away.
Link::~Link() {
    port_.setTraceSink({});
}

void Link::Log(const std::string& line) const {
    if (log_) log_(line);
}

// The port forwards traffic only while a sink is set; an empty sink detaches it, so the port does
// no trace calls.
void Link::setTraceSink(LinkTraceSink sink) {
    trace_ = std::move(sink);
    if (trace_) {
        port_.setTraceSink([this](platform::TraceDirection d, const uint8_t* data, size_t size) {
            TracePort(d, data, size);
        });
    } else {
        port_.setTraceSink({});
    }
}

void Link::TracePort(platform::TraceDirection direction, const uint8_t* data, size_t size) {
    if (trace_)
        trace_(direction == platform::TraceDirection::In ? TraceEvent::In : TraceEvent::Out, data,
               size);
}

void Link::StartTimer1(int ms) {
    timer1_->setInterval(ms);
    timer1_->setEnabled(true);
}

// Disabling first restarts the interval from now rather than continuing a running count.
void Link::RestartTimer1(int ms) {
    timer1_->setEnabled(false);
    StartTimer1(ms);
}

void Link::StopTimer1() {
    timer1_->setEnabled(false);
}

void Link::ProcessMessages() {
    runtime_.processMessages();
}

void Link::SpinDelay() {
    runtime_.sleep(kSpinDelayMs);
}

// A closed port or a short write counts as failure; the estimated line time still advances by the
// bytes the port did take.
bool Link::WriteRaw(const uint8_t* data, int size) {
    if (!port_.isOpen()) return false;
    const int written = port_.write(data, size);
    NoteWritten(written);
    return written == size;
}

// Example: 10 bits per character at 9600 baud gives 1041 µs (1041.67 rounded down). Adding to the
// later of the old estimate and now lets back-to-back writes queue behind each other; max(baud, 1)
// avoids dividing by zero.
void Link::NoteWritten(int bytes) {
    const platform::LineSettings line = port_.lineSettings();
    // Whole microseconds, rounded down: never later than the line itself.
    const auto characterUs =
        static_cast<int64_t>(1e6 * line.bitsPerCharacter() / std::max(line.baud, 1));
    lineFreeAtUs_ = std::max(lineFreeAtUs_, runtime_.nowUs()) + bytes * characterUs;
}

// Returns false when the send queue keeps the same non-zero size for longer than kWriteStallMs, or
// when the port is closed at the end; otherwise true once more() turns false.
bool Link::PumpWhileSending(const std::function<bool()>& more,
                            const std::function<void()>& eachTurn) {
    int64_t lastProgress = runtime_.nowMs();
    int pending = port_.isOpen() ? port_.bytesToSend() : 0;
    while (port_.isOpen() && more()) {
        ProcessMessages();
        if (eachTurn) eachTurn();
        const int now = port_.bytesToSend();
        if (now != pending || now == 0) {  // an empty queue waits for the line, not stalled
            pending = now;
            lastProgress = runtime_.nowMs();
        } else if (runtime_.nowMs() - lastProgress > kWriteStallMs) {
            return false;
        }
    }
    return port_.isOpen();
}

bool Link::WaitForWriteSpace() {
    // An empty queue is all the room a port has, however small.
    return PumpWhileSending(
        [this] { return port_.writeSpace() < kMinWriteSpace && port_.bytesToSend() > 0; }, {});
}

// Waits until the queue is empty and the estimated line time has passed; abort ends the wait early
// and makes the result false.
bool Link::WaitUntilSent(const std::function<void()>& whileWaiting) {
    const bool sent = PumpWhileSending(
        [this] {
            return !state_.abortRequested &&
                   (port_.bytesToSend() > 0 || runtime_.nowUs() < lineFreeAtUs_);
        },
        whileWaiting);
    return sent && !state_.abortRequested;
}

std::optional<uint8_t> Link::WaitEcho() {
    // The echo comes one character time after the byte has left the port; a
    // drain cut short (abort, dead port) leaves the echo its usual wait.
    WaitUntilSent();
    return ReadCharWait(kEchoWaitMs);
}

// One byte at a time: in echo mode each byte must come back unchanged before the next goes out,
// and the first mismatch or timeout stops the text.
bool Link::SendText(std::string_view text) {
    for (char c : text) {
        ProcessMessages();
        const auto byte = static_cast<uint8_t>(c);
        // A byte the port did not take never reaches the target: a dead port.
        if (!WriteRaw(&byte, 1) || !WaitForWriteSpace()) return false;
        if (state_.echoMode) {
            const auto echo = WaitEcho();
            ProcessMessages();
            SpinDelay();
            if (!echo || *echo != byte) return false;
        }
    }
    return true;
}

// The message pump and delay run even when the write failed, before false is returned.
bool Link::SendByte(uint8_t byte) {
    const bool written = WriteRaw(&byte, 1);
    ProcessMessages();
    SpinDelay();
    if (!written) return false;
    if (!state_.echoMode) return true;
    const auto echo = WaitEcho();
    ProcessMessages();
    return echo && *echo == byte;
}

// Polls for the reply once per millisecond for at most kCommandReplyPasses passes and at most
// kCommandReplyWaitMs; abort stops polling. A failed or mis-echoed send still waits for a reply
// but always returns false.
bool Link::SendCommandByte(uint8_t byte, uint8_t expectedReply) {
    const bool sent = SendByte(byte);
    ProcessMessages();
    SpinDelay();
    if (!WaitUntilSent()) return false;
    std::optional<uint8_t> reply;
    const int64_t end = runtime_.nowMs() + kCommandReplyWaitMs;
    for (int pass = 0; pass < kCommandReplyPasses && !reply; ++pass) {
        ProcessMessages();
        runtime_.sleep(1);
        reply = ReadCharNow();
        if (state_.abortRequested || runtime_.nowMs() >= end) break;
    }
    ProcessMessages();
    SpinDelay();
    return sent && reply && *reply == expectedReply;
}

// Each character must arrive within kEchoWaitMs and match; the first miss returns false and leaves
// the rest unread.
bool Link::ExpectText(std::string_view text) {
    for (char c : text) {
        const auto got = ReadCharWait(kEchoWaitMs);
        if (!got || *got != static_cast<uint8_t>(c)) return false;
    }
    return true;
}

std::optional<uint8_t> Link::ReadCharWait(int ms) {
    if (!port_.isOpen()) return std::nullopt;
    const int b = port_.readByteWait(ms);
    if (b < 0) return std::nullopt;
    return static_cast<uint8_t>(b);
}

std::optional<uint8_t> Link::ReadCharNow() {
    uint8_t b = 0;
    if (port_.isOpen() && port_.read(&b, 1) == 1) return b;
    return std::nullopt;
}

// Stores the read byte as look-ahead; a false result marks the look-ahead invalid, leaving the old
// byte in lookAhead.
bool Link::PollChar() {
    const auto b = ReadCharNow();
    state_.lookAheadValid = b.has_value();
    if (b) state_.lookAhead = *b;
    return state_.lookAheadValid;
}

// Reads in 256-byte chunks until a read returns nothing; nothing is read from a closed port.
void Link::FlushInput() {
    uint8_t buffer[256];
    while (port_.isOpen() && port_.read(buffer, sizeof buffer) > 0) {
    }
}

namespace {

// A digit of a packed line that is no hex digit is sent as 0: the line was
// checked when it was read, and the loader always took it so.
int PackedDigit(char c) {
    return std::max(platform::hexDigitValue(c), 0);
}

}  // namespace

// The first two characters go out as they are, and each following pair of hex digits becomes one
// byte. Example: "ab12F0" sends 'a', 'b', 0x12, 0xF0. A trailing single digit is dropped, and the
// total, prefix included, stops at kMaxPackedBytes. Returns the number of bytes the port took;
// *echoOk reports whether all were taken, echoed correctly and the queue drained.
int Link::SendPackedLine(std::string_view line, bool* echoOk) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < line.size() && i < 2; ++i)
        bytes.push_back(static_cast<uint8_t>(line[i]));
    for (size_t i = 2; i + 1 < line.size() && bytes.size() < kMaxPackedBytes; i += 2)
        bytes.push_back(static_cast<uint8_t>(PackedDigit(line[i]) * 16 + PackedDigit(line[i + 1])));
    const int sent = port_.isOpen() ? port_.write(bytes.data(), static_cast<int>(bytes.size())) : 0;
    NoteWritten(sent);
    bool ok = sent == static_cast<int>(bytes.size());
    if (state_.echoMode) {
        // The echoes come at line rate; each gets the wait of one echoed character.
        for (int i = 0; i < sent && ok; ++i) {
            const auto echo = WaitEcho();
            ok = echo && *echo == bytes[static_cast<size_t>(i)];
        }
    }
    if (!WaitForWriteSpace()) ok = false;
    if (echoOk) *echoOk = ok;
    return sent;
}

// Only the RTS and DTR numbers change anything, so a line set to kLineNone or another value is
// skipped.
void Link::DriveLine(int line, bool asserted) {
    // Ports without modem lines ignore the change: no error.
    if (!port_.isOpen()) return;
    if (line == kLineRts) port_.setRts(asserted);
    if (line == kLineDtr) port_.setDtr(asserted);
}

void Link::SetOnlineLine(bool active) {
    DriveLine(signals_.lines.online, LineAsserted(active, signals_.onlineLevelHigh));
}

void Link::SetResetLine(bool active) {
    DriveLine(signals_.lines.reset, LineAsserted(active, signals_.resetLevelHigh));
}

// Waits signals_.resetTimeMs, not a fixed 10 ms, pumping messages until the reset timer's tick
// sets tag 1; there is no other way out of the loop.
void Link::Wait10ms() {
    // A timer of no interval would never end the wait.
    resetTimer_->setInterval(std::max(signals_.resetTimeMs, 1));
    resetTimer_->setTag(0);
    resetTimer_->setEnabled(true);
    while (resetTimer_->tag() != 1) ProcessMessages();
    resetTimer_->setEnabled(false);
}

int64_t Link::TimeOfDayMs() const {
    return chipwright::TimeOfDayMs(runtime_.wallClock());
}

// Reopening closes the current port first, and the line estimate restarts at zero for the new
// port. A failure reports NoSuchPort only when portExists says the number is absent; with no
// callback it is always OpenFailed, with the port's error text.
OpenResult Link::OpenLink(int comNumber, int baud) {
    if (port_.isOpen()) {
        if (trace_) trace_(TraceEvent::Close, nullptr, 0);
        port_.close();
    }
    state_.portOpen = false;
    lineFreeAtUs_ = 0;
    platform::LineSettings settings;
    settings.baud = baud;
    if (!port_.open(comNumber, settings, kQueueSize, kQueueSize)) {
        const bool missing = portExists_ && !portExists_(comNumber);
        return {missing ? OpenError::NoSuchPort : OpenError::OpenFailed, port_.errorText()};
    }
    state_.portOpen = true;
    if (trace_) trace_(TraceEvent::Open, nullptr, 0);
    Log("COM " + std::to_string(comNumber) + " open");
    return {};
}

// Order: drop online, assert reset, hold it for the reset time, then close, so the target sits in
// reset when the port goes away.
void Link::CloseLink() {
    FlushInput();
    SetOnlineLine(false);
    SetResetLine(true);
    Wait10ms();
    if (trace_ && port_.isOpen()) trace_(TraceEvent::Close, nullptr, 0);
    port_.close();
    state_.portOpen = false;
    SetResetLine(false);  // the port is closed by now: changes nothing
}

// Closes without touching online or reset and without waiting the reset time.
void Link::ClosePortQuietly() {
    FlushInput();
    ProcessMessages();
    if (trace_ && port_.isOpen()) trace_(TraceEvent::Close, nullptr, 0);
    port_.close();
    state_.portOpen = false;
}

// Keeps every other line setting and replaces only the rate; false on a closed port or when the
// port rejects the settings.
bool Link::SetRate(int baud) {
    if (!port_.isOpen()) return false;
    platform::LineSettings settings = port_.lineSettings();
    settings.baud = baud;
    return port_.setLineSettings(settings);
}

bool Link::SetStopBits(platform::StopBits stopBits) {
    if (!port_.isOpen()) return false;
    platform::LineSettings settings = port_.lineSettings();
    settings.stopBits = stopBits;
    return port_.setLineSettings(settings);
}

}  // namespace chipwright
