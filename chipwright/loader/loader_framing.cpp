/*
 * Frames the loader dialogue on top of Link: reply lines, time limits, the ">" and ":" waits,
 * loader messages between message marks, and the optional display callbacks. Limits run on Link's
 * timer1, and a timeout is LinkError, so StartLimit, EndLimit and SignalTimeout all act through
 * the link. Each wait loop stops once stopped() reports a stop, which is how an abort or any limit
 * ends the current wait. ReadUntil is the shared byte loop, and it processes window messages when
 * no byte is waiting or after every kBytesBetweenMessages bytes.
 */
#include "loader_framing.h"

namespace chipwright {

namespace {

constexpr uint8_t kCarriageReturn = '\r';
constexpr uint8_t kLineFeed = '\n';
constexpr uint8_t kPrompt = '>';
constexpr uint8_t kColon = ':';

bool Printable(uint8_t b) {
    return b >= 0x20 && b <= 0x7E;
}

}  // namespace

// A carriage return does not clear the text, so the caller clears it. ">" counts as a prompt only
// on an empty line: in "ab>" it is kept as text. Line feeds and other non-printable bytes are
// dropped.
ReplyLine::Kind ReplyLine::Add(uint8_t byte) {
    if (byte == kCarriageReturn) return Kind::LineEnd;
    if (byte == kPrompt && text_.empty()) return Kind::Prompt;
    if (!Printable(byte)) return Kind::Ignored;
    text_ += static_cast<char>(byte);
    return Kind::Text;
}

// "  OK " gives "OK", and an empty or all-space text gives an empty string.
std::string ReplyLine::Trimmed() const {
    const size_t first = text_.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text_.substr(first, text_.find_last_not_of(' ') - first + 1);
}

LoaderFraming::LoaderFraming(Link& link, LoaderDisplay display)
    : link_(link), display_(std::move(display)) {}

// An abort takes precedence over a timeout.
WaitEnd LoaderFraming::End() const {
    if (aborted()) return WaitEnd::Aborted;
    if (timedOut()) return WaitEnd::Timeout;
    return WaitEnd::Done;
}

// LinkError is cleared first, so a timeout left from an earlier wait does not end the new one at
// once.
void LoaderFraming::StartLimit(int ms) {
    link_.ClearLinkError();
    link_.RestartTimer1(ms);
}

void LoaderFraming::DiscardPending() {
    link_.FlushInput();
}

// Drops bytes until kQuietGapMs passes with nothing arriving, or until a stop.
void LoaderFraming::DiscardWhileArriving() {
    while (!stopped()) {
        link_.ProcessMessages();
        if (!link_.ReadCharWait(kQuietGapMs)) return;
    }
}

bool LoaderFraming::PromptHandshake(int limitMs) {
    promptSeen_ = false;
    StartLimit(limitMs);
    if (link_.state().echoMode) DiscardWhileArriving();
    bool echoOk = true;
    // Sends one carriage return per round and waits up to kByteWaitMs for ">". A failed send ends
    // the loop, as do a stop and the prompt.
    while (!promptSeen_ && !stopped() && echoOk) {
        echoOk = link_.SendByte(kCarriageReturn);
        const auto b = link_.ReadCharWait(kByteWaitMs);
        link_.ProcessMessages();
        if (b && *b == kPrompt) promptSeen_ = true;
    }
    EndLimit();
    if (!promptSeen_) ReportNoPrompt();
    return promptSeen_;
}

bool LoaderFraming::WaitForColon(int limitMs) {
    // Keeps its own deadline and signals a timeout when it passes, so this wait and later checks
    // of the stop flags see the expiry.
    const int64_t end = link_.runtime().nowMs() + limitMs;
    bool colon = false;
    while (!colon && !stopped()) {
        link_.ProcessMessages();
        const auto b = link_.ReadCharWait(kByteWaitMs);
        colon = b && *b == kColon;
        if (!colon && link_.runtime().nowMs() >= end) link_.SignalTimeout();
    }
    // Whatever followed the colon is dropped before the parameter goes out.
    if (colon) DiscardPending();
    return colon;
}

// Never truncates: "12345678" at width 6 stays eight digits.
std::string LoaderFraming::PadLeft(std::string_view text, int width) {
    std::string out(text);
    if (static_cast<int>(out.size()) < width)
        out.insert(0, static_cast<size_t>(width) - out.size(), '0');
    return out;
}

bool LoaderFraming::SendParameter(std::string_view digits, int width, int limitMs) {
    if (!WaitForColon(limitMs)) {
        ReportNoColon();
        return false;
    }
    return link_.SendText(PadLeft(digits, width));
}

WaitEnd LoaderFraming::ReadLoaderMessage(MessageLines lines, int limitMs) {
    const int64_t end = link_.runtime().nowMs() + limitMs;
    std::string text;
    bool closed = false;
    int run = 0;
    while (!closed && !stopped()) {
        const auto b = link_.ReadCharNow();
        // When no byte is waiting, or after kBytesBetweenMessages bytes in a row, messages are
        // processed and the deadline checked. A byte read at that point is still handled below.
        if (!b || ++run >= kBytesBetweenMessages) {
            run = 0;
            link_.ProcessMessages();
            if (link_.runtime().nowMs() >= end) link_.SignalTimeout();
            if (!b) continue;
        }
        if (*b == kMessageMark) {
            closed = true;
            continue;
        }
        text += static_cast<char>(*b);
        // Piece mode logs at each line feed or once the text exceeds kMessagePieceChars. One-line
        // mode logs everything at the end, even an empty text.
        if (lines == MessageLines::Pieces &&
            (*b == kLineFeed || text.size() > kMessagePieceChars)) {
            Log(text);
            text.clear();
        }
    }
    if (lines == MessageLines::OneLine || !text.empty()) Log(text);
    return closed ? WaitEnd::Done : End();
}

WaitEnd LoaderFraming::ReadUntil(const std::function<bool(uint8_t)>& onByte,
                                 std::optional<int> limitMs) {
    // Without limitMs the wait ends only on a stop, so the caller's timer1 limit bounds it.
    const std::optional<int64_t> end =
        limitMs ? std::optional<int64_t>(link_.runtime().nowMs() + *limitMs) : std::nullopt;
    int run = 0;
    while (!stopped()) {
        const auto b = link_.ReadCharNow();
        // A byte that completes the wait returns Done at once, without processing messages.
        if (b && onByte(*b)) return WaitEnd::Done;
        if (b && ++run < kBytesBetweenMessages) continue;
        run = 0;
        link_.ProcessMessages();
        if (end && link_.runtime().nowMs() >= *end) link_.SignalTimeout();
    }
    return End();
}

bool LoaderFraming::WaitForText(std::string_view expected, int tolerance, int limitMs) {
    Abortable(true);
    size_t matched = 0;
    ReadUntil(
        [&](uint8_t b) {
            // Expected bytes must arrive in order, and each other byte uses up one unit of
            // tolerance. Example: "OK" with tolerance 3 accepts "xOK". With tolerance 0 the wait
            // ends after the first byte.
            if (matched < expected.size() && b == static_cast<uint8_t>(expected[matched]))
                ++matched;
            else if (tolerance > 0)
                --tolerance;
            return matched == expected.size() || tolerance == 0;
        },
        limitMs);
    Abortable(false);
    // Reports only whether the wait stopped, not whether the text matched.
    return !stopped();
}

void LoaderFraming::ReportNoPrompt() {
    Log(loader_text::kNoPrompt);
    Beep();
}

void LoaderFraming::ReportNoColon() {
    Log(loader_text::kNoColon);
    Beep();
}

// Logs both texts when both flags are set.
void LoaderFraming::ReportStops() {
    if (timedOut()) Log(loader_text::kAbortedTimeout);
    if (aborted()) Log(loader_text::kAbortedByUser);
}

// Every display callback is optional, and a missing one is skipped.
void LoaderFraming::Status(int panel, const std::string& text) {
    if (display_.status) display_.status(panel, text);
}

void LoaderFraming::Progress(int percent) {
    if (display_.progress) display_.progress(percent);
}

void LoaderFraming::Beep() {
    if (display_.beep) display_.beep();
}

void LoaderFraming::Abortable(bool on) {
    if (display_.abortable) display_.abortable(on);
}

}  // namespace chipwright
