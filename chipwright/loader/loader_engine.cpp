/*
 * Runs the loader's connection-level operations: the erase countdown, the Read-to-File range
 * table, device selection, Initialize with its start handshake and version query, Autodetect and
 * Call. Raw bytes go through Link, while LoaderFraming supplies time limits, prompt and colon
 * waits, logging and display updates. A time limit or a user abort is kept as a stop flag on the
 * link and turned into a status by FromStops. Initialize sets the rate and two stop bits, finds
 * the ">" prompt and stores the version in version_, and the other operations expect a loader
 * already in command mode.
 */
#include "loader_engine.h"

#include "chipwright/core/device_table.h"
#include "chipwright/core/text_utils.h"

#include <algorithm>
#include <cmath>

namespace chipwright {

namespace {

constexpr uint8_t kCarriageReturn = '\r';
constexpr uint8_t kLineFeed = '\n';
constexpr uint8_t kPrompt = '>';
constexpr uint8_t kStartAnswer = 'F';

// An empty text passes, so Call lets an empty address through validation and then only performs
// the handshake.
bool AllHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return platform::hexDigitValue(c) >= 0; });
}

}  // namespace

// Tick runs only on timer events, so the count moves only while Start has the timer enabled.
EraseCountdown::EraseCountdown(Link& link, LoaderFraming& framing)
    : link_(link), framing_(framing), timer_(link.runtime().createTimer(kTickMs, false)) {
    timer_->onTimer = [this] { Tick(); };
}

// Each start sets the interval again and clears the seconds and the bar, so a countdown never
// carries over from an earlier erase.
void EraseCountdown::Start(int limitSeconds) {
    seconds_ = 0;
    limit_ = limitSeconds;
    timer_->setInterval(kTickMs);
    timer_->setEnabled(true);
    progress_ = 0;
    framing_.Progress(0);
}

// Clears the bar and status panel 1, which Tick fills with the remaining time.
void EraseCountdown::Stop() {
    timer_->setEnabled(false);
    progress_ = 0;
    framing_.Progress(0);
    framing_.Status(1, "");
}

void EraseCountdown::Tick() {
    if (progress_ == 99) progress_ = 0;
    ++seconds_;
    // A limit of 0 would divide by zero: it runs out at the first tick.
    progress_ = static_cast<int>(std::lround(seconds_ * 100.0 / std::max(limit_, 1)));
    // The timer keeps ticking until Stop, so the value can pass 100 and is clamped for the bar.
    framing_.Progress(std::min(progress_, 100));
    // The signalled timeout makes the erase's ReadUntil stop, which is what ends an erase that
    // never answers.
    if (seconds_ >= limit_) link_.SignalTimeout();
    // With a limit of 50, the third tick shows "timeout in 47sec".
    framing_.Status(1, "timeout in " + std::to_string(limit_ - seconds_) + "sec");
}

// Maps a device code to the first address and length that Read to File covers. Example: code 16
// reads 0x210000 bytes from 0x40000, and any unlisted code falls back to 0x80000 bytes from
// 0x80000.
ReadRange ReadToFileRange(int deviceCode) {
    switch (deviceCode) {
        case 13:
        case 19:
        case 21:
        case 22:
            return {0x40000, 0x110000};
        case 14:
            return {0xA0000, 0xB0000};
        case 15:
        case 20:
            return {0x80000, 0xD0000};
        case 16:
            return {0x40000, 0x210000};
        default:
            return {0x80000, 0x80000};
    }
}

// framing_ is declared before countdown_, so it already exists when countdown_ stores a reference
// to it.
LoaderEngine::LoaderEngine(Link& link, LoaderDisplay display)
    : link_(link), framing_(link, std::move(display)), countdown_(link, framing_) {
    panel_.PaintWhite();
}

LoaderEngine::~LoaderEngine() = default;

// An unknown code still replaces deviceCode but keeps the previous sector number and digit count.
void LoaderEngine::SelectDevice(int deviceCode) {
    settings_.deviceCode = deviceCode;
    if (const DeviceRow* row = FindDevice(deviceCode)) {
        settings_.firstSectorNumber = row->loader.firstSectorNumber;
        settings_.addressDigits = row->loader.addressDigits;
    }
}

void LoaderEngine::ResetPanel(const std::string& hint) {
    panel_.hint.fill(hint);
}

// Does nothing unless timings are shown, and measures from a TimeOfDayMs value taken at the
// operation's start.
void LoaderEngine::LogDuration(const char* what, int64_t startMs) {
    if (!settings_.showTimings) return;
    const int64_t ms = ElapsedSinceMs(startMs, link_.TimeOfDayMs());
    framing_.Log(std::string("Time for ") + what + " : " + FormatElapsed(ms) + " !");
}

// Sets only the status: an abort wins over a timeout, and with neither flag it stays Ok.
LoaderResult LoaderEngine::FromStops() const {
    LoaderResult r;
    if (framing_.aborted())
        r.status = LoaderStatus::Aborted;
    else if (framing_.timedOut())
        r.status = LoaderStatus::Timeout;
    return r;
}

// Phases one and two: "V" until "F" (then "R"), else carriage returns until ">".
bool LoaderEngine::StartPhases() {
    framing_.StartLimit(kStartPhaseMs);
    bool answered = false;
    while (!answered && !framing_.timedOut()) {
        link_.SendByte('V');
        const auto b = link_.ReadCharNow();
        answered = b && *b == kStartAnswer;
        if (!answered) {
            link_.runtime().sleep(kStartByteGapMs);
            link_.ProcessMessages();
        }
    }
    framing_.EndLimit();
    if (answered) {
        link_.SendByte('R');
        return true;
    }
    framing_.StartLimit(kStartPhaseMs);
    bool prompt = false;
    while (!prompt && !framing_.timedOut()) {
        link_.SendByte(kCarriageReturn);
        const auto b = link_.ReadCharNow();
        prompt = b && *b == kPrompt;
        if (!prompt) {
            link_.ProcessMessages();
            link_.runtime().sleep(kReturnGapMs);
        }
    }
    framing_.EndLimit();
    return prompt;
}

// Phase three: carriage returns until ">", at most `attempts` other bytes.
bool LoaderEngine::PromptPhase(int attempts) {
    framing_.StartLimit(kStartPhaseMs);
    // In echo mode the echoed bytes are dropped first so they are not counted.
    if (link_.state().echoMode) framing_.DiscardWhileArriving();
    int counter = 0;
    bool failed = false;
    bool seen = false;
    while (!failed && !seen && !framing_.timedOut()) {
        failed = !link_.SendByte(kCarriageReturn);
        while (!failed && !framing_.timedOut()) {
            const auto b = link_.ReadCharNow();
            if (!b) break;
            if (*b == kPrompt) seen = true;
            if (++counter > attempts) failed = true;
        }
    }
    framing_.EndLimit();
    return seen;
}

InitializeResult LoaderEngine::Initialize(const InitializeRequest& request) {
    InitializeResult r;
    // The wait keeps processing messages, so the window stays responsive during the 500 ms.
    if (settings_.autoMode) {
        // The loader the boot ROM just called sets itself up first.
        const int64_t end = link_.runtime().nowMs() + kAutoStartDelayMs;
        while (link_.runtime().nowMs() < end) link_.ProcessMessages();
    }
    framing_.Status(0, "Initialize Flashmode");
    if (!request.connected) {
        framing_.Log("No connection established !");
        r.EndAutoRun(LoaderStatus::NotConnected, kResultNoReply);
        framing_.Beep();
        return r;
    }
    framing_.Abortable(false);
    panel_.PaintWhite();
    link_.SetRate(request.portRate);
    link_.SetStopBits(platform::StopBits::Two);
    framing_.Log("searching for flash-loader...");
    // The result is ignored because PromptPhase decides. A loader that misses both phases but
    // already shows ">" is still accepted there.
    StartPhases();  // a loader already in command mode is still found below
    if (!PromptPhase(request.attempts)) {
        // Only an automatic run gets the error box, and an interactive run just logs the failure.
        r.failureBox = settings_.autoMode;
        framing_.Log("Cannot find flashloader (no prompt received) !");
        r.EndAutoRun(LoaderStatus::NoPrompt, kResultNotAccepted);
        framing_.Beep();
        return r;
    }
    framing_.Log("Flash mode activated (\">\" received)");
    version_ = LoaderVersionQuery();
    r.version = version_;
    framing_.Log("Flashloader version: " + version_);
    // A version reply that never ended with a line feed comes back as the old-version text, which
    // turns block transfer off.
    r.blockTransfer = version_ != loader_text::kOldVersion;
    if (settings_.psv) link_.SendText("v");
    constexpr int kChipEraseOnly = 18;
    // Device 18 gets no blank check: an automatic run goes straight to chip erase and an
    // interactive run stops here.
    if (settings_.deviceCode == kChipEraseOnly)
        r.next = settings_.autoMode ? LoaderNext::ChipErase : LoaderNext::None;
    else
        r.next = LoaderNext::BlankCheck;
    return r;
}

// Keeps every byte up to the first line feed, carriage returns included. Without a line feed
// within 1000 ms the loader counts as an old version.
std::string LoaderEngine::LoaderVersionQuery() {
    link_.SendText("i");
    framing_.StartLimit(kVersionWaitMs);
    std::string text;
    bool ended = false;
    while (!ended && !framing_.timedOut()) {
        const auto b = link_.ReadCharNow();
        if (!b) {
            link_.runtime().sleep(kReturnGapMs);
            link_.ProcessMessages();
        } else if (*b == kLineFeed) {
            ended = true;
        } else {
            text += static_cast<char>(*b);
        }
    }
    framing_.EndLimit();
    if (!ended) return loader_text::kOldVersion;
    // The loader can answer with a leading prompt: ">abc" becomes "abc".
    if (!text.empty() && text.front() == static_cast<char>(kPrompt)) text.erase(0, 1);
    return text;
}

ReadResult LoaderEngine::Autodetect() {
    ReadResult r;
    framing_.Status(0, "Autodetect");
    link_.ClearErrorAndAbort();
    framing_.Abortable(true);
    // The handshake reuses timer1's current interval as its limit.
    const bool prompt = framing_.PromptHandshake(link_.timer1().interval());
    framing_.Abortable(false);
    if (!prompt) {
        r.status = framing_.aborted() ? LoaderStatus::Aborted : LoaderStatus::NoPrompt;
        return r;
    }
    link_.SendText("a");
    framing_.StartLimit(link_.timer1().interval());
    framing_.Abortable(true);
    ReplyLine line;
    // ReadUntil gets no limit of its own, so timer1 bounds the wait. Each completed line restarts
    // timer1 for 1000 ms, and ">" ends the read only at the start of a line.
    framing_.ReadUntil([&](uint8_t b) {
        const ReplyLine::Kind kind = line.Add(b);
        if (kind == ReplyLine::Kind::LineEnd) {
            framing_.Log(line.text());
            r.lines.push_back(line.text());
            line.Clear();
            link_.StartTimer1(kAutodetectLineMs);
        }
        return kind == ReplyLine::Kind::Prompt;
    });
    framing_.Abortable(false);
    framing_.EndLimit();
    framing_.ReportStops();
    // Lines gathered before an abort or a timeout stay in the result.
    r.status = FromStops().status;
    return r;
}

CallResult LoaderEngine::Call(const std::string& addressText) {
    CallResult r;
    std::string address = addressText;
    // Trims spaces on both sides: "  1A2B " becomes "1A2B", and a text of only spaces becomes
    // empty.
    address.erase(0, address.find_first_not_of(' '));
    address.erase(address.find_last_not_of(' ') + 1);
    if (!AllHex(address) || address.size() > kCallMaxDigits) {
        r.status = LoaderStatus::BadInput;
        r.detail = "call address \"" + addressText + "\" is no hex number of at most 8 digits";
        framing_.Log(r.detail);
        return r;
    }
    link_.ClearErrorAndAbort();
    framing_.Abortable(true);
    const bool prompt = framing_.PromptHandshake(link_.timer1().interval());
    framing_.Abortable(false);
    // Drops whatever followed the prompt so that the wait for ":" after "Q" starts clean.
    framing_.DiscardPending();
    if (!prompt) {
        r.status = framing_.aborted() ? LoaderStatus::Aborted : LoaderStatus::NoPrompt;
        return r;
    }
    // An empty address only confirms the prompt: the result stays Ok with called false.
    if (address.empty()) return r;
    link_.SendText("Q");
    // Waits for ":" and then sends the address padded to six digits: "1A2B" goes out as "001A2B",
    // and eight digits go out unchanged.
    if (!framing_.SendParameter(address, kCallDigits, LoaderFraming::kByteWaitMs)) {
        r.status = LoaderStatus::NoColon;
        return r;
    }
    r.called = true;
    framing_.Log("call initiated");
    if (settings_.autoMode) {
        framing_.Log("Automode finished.");
        framing_.Status(0, "Automode finished");
        // Success in automatic mode is written with the quitting form and ends the run.
        r.code = RecordedCode{kResultSuccess, ResultForm::AndQuit};
        r.endsAutoMode = true;
    }
    return r;
}

}  // namespace chipwright
