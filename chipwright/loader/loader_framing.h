#pragma once

// The flash loader's text protocol as every command uses it: discarding
// pending input, the prompt handshake, ":"-prompted hex parameters, reply
// lines, loader messages between 0x40 bytes and waits that always end (on the
// awaited byte, a time limit or Abort). Widget-free: what the window shows
// besides log lines goes through LoaderDisplay.
//
// Flags: every wait ends on LinkError (Timer1, or the erase countdown, sets
// it) and on AbortRequested. A helper that runs out of its own limit sets
// LinkError itself, so a caller tells "time-out" from "aborted" by the flags
// alone: Aborted when AbortRequested is set, otherwise Timeout when
// LinkError is set.

#include "chipwright/core/link.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace chipwright {

// Log texts the loader operations share.
namespace loader_text {
inline constexpr char kNoPrompt[] = "flashloader not responding (no prompt received) !";
inline constexpr char kNoColon[] = "flashloader not responding (no : received) !";
inline constexpr char kAbortedTimeout[] = "Aborted - Timeout";
inline constexpr char kAbortedByUser[] = "Aborted by user";
}  // namespace loader_text

// What a loader operation shows besides its log lines; any member may be empty.
struct LoaderDisplay {
    std::function<void(int panel, const std::string& text)> status;  // status bar panel 0 or 1
    std::function<void(int percent)> progress;                       // ProgressBar1, 0..100
    std::function<void()> beep;
    // AbortBtn on (and QuitButton off) while a wait can be aborted.
    std::function<void(bool on)> abortable;
};

// How a wait ended.
enum class WaitEnd { Done, Timeout, Aborted };

// One reply line of the loader: printable bytes collect, a carriage return
// ends the line, other bytes are ignored. A ">" ends the reply only at the
// start of a line: inside a line it is text (a dump's character column shows
// the byte 3E as ">").
class ReplyLine {
public:
    enum class Kind { Text, LineEnd, Prompt, Ignored };
    Kind Add(uint8_t byte);
    const std::string& text() const { return text_; }
    // Without leading and trailing blanks.
    std::string Trimmed() const;
    void Clear() { text_.clear(); }

private:
    std::string text_;
};

// How a loader message reaches the log.
enum class MessageLines {
    Pieces,  // a piece at every line feed and past 50 characters (blank check)
    OneLine  // the whole text as one line (download)
};

class LoaderFraming {
public:
    // One byte answers a carriage return within a second, or none comes.
    static constexpr int kByteWaitMs = 1000;
    // The prompt handshake of the commands: Timer1's limit.
    static constexpr int kPromptLimitMs = 1000;
    // ":" follows a command letter or a parameter at once; two byte waits
    // allow for a loader still finishing its previous reply.
    static constexpr int kColonLimitMs = 2000;
    // A loader message is a line or two of text; even at 9600 baud it
    // arrives well within this.
    static constexpr int kMessageLimitMs = 5000;
    // An expected text (the download's "data ..." and "HEXDWL") comes at once;
    // this is what a busy loader can need before it answers.
    static constexpr int kExpectTextLimitMs = 10000;
    // "Bytes still arriving": the gap after which the line counts as quiet,
    // longer than a character at the slowest rate.
    static constexpr int kQuietGapMs = 20;
    // A loader message is logged in pieces of at most this many characters.
    static constexpr size_t kMessagePieceChars = 50;
    // A steady stream of bytes still lets the window (Abort, timers) work
    // after this many.
    static constexpr int kBytesBetweenMessages = 64;
    // The byte that opens and closes a loader message.
    static constexpr uint8_t kMessageMark = 0x40;

    explicit LoaderFraming(Link& link, LoaderDisplay display = {});

    Link& link() { return link_; }
    const LoaderDisplay& display() const { return display_; }
    void setDisplay(LoaderDisplay display) { display_ = std::move(display); }

    // Run-state flags.
    bool aborted() const { return link_.state().abortRequested; }
    bool timedOut() const { return link_.state().linkError != 0; }
    bool stopped() const { return aborted() || timedOut(); }
    // Aborted, Timeout or Done by the flags as they stand.
    WaitEnd End() const;
    bool promptSeen() const { return promptSeen_; }

    // A time limit on Timer1: LinkError cleared, the timer started afresh.
    void StartLimit(int ms);
    void EndLimit() { link_.StopTimer1(); }

    // Rule 1: discard what is waiting (FlushInput) ...
    void DiscardPending();
    // ... or read while bytes keep arriving (echoes in flight), until the
    // line is quiet for kQuietGapMs, LinkError or Abort.
    void DiscardWhileArriving();

    // Rule 2: carriage return, then up to a second for one byte, until ">"
    // (PromptSeen), LinkError, Abort or a differing echo; Timer1 runs with
    // limitMs meanwhile. In echo mode waiting bytes are discarded first.
    // A failure is logged (kNoPrompt) with a beep.
    bool PromptHandshake(int limitMs = kPromptLimitMs);

    // Rule 3: reads until ":" within limitMs (ending also on LinkError and
    // Abort), then discards what else is waiting. No report.
    bool WaitForColon(int limitMs = kColonLimitMs);
    // Waits for ":" and sends the digits padded with "0" to width; a missing
    // ":" is logged (kNoColon) with a beep and nothing is sent. False also
    // when a differing echo stopped the send.
    bool SendParameter(std::string_view digits, int width, int limitMs = kColonLimitMs);
    // "0" in front until the text has at least width characters.
    static std::string PadLeft(std::string_view text, int width);

    // Rule 5: after the opening 0x40, reads to the closing one and logs the
    // text. Ends also on LinkError, Abort and after limitMs (then sets
    // LinkError); what arrived is logged in every case.
    WaitEnd ReadLoaderMessage(MessageLines lines, int limitMs = kMessageLimitMs);

    // Rule 6: hands every received byte to onByte until it returns true,
    // LinkError or Abort; the window works between bytes. limitMs, when
    // given, ends the wait by setting LinkError (otherwise a running Timer1 or
    // countdown must end it).
    WaitEnd ReadUntil(const std::function<bool(uint8_t)>& onByte,
                      std::optional<int> limitMs = std::nullopt);

    // The expected text, matching in order; every other byte uses up one of
    // tolerance (none left: the wait ends). Ends also on Abort, LinkError and
    // after limitMs. True unless aborted or out of time. AbortBtn is on meanwhile.
    bool WaitForText(std::string_view expected, int tolerance, int limitMs = kExpectTextLimitMs);

    // The shared failure reports: log line and beep.
    void ReportNoPrompt();
    void ReportNoColon();
    // "Aborted - Timeout" and/or "Aborted by user", as the flags stand.
    void ReportStops();

    void Log(const std::string& line) { link_.Log(line); }
    void Status(int panel, const std::string& text);
    void Progress(int percent);
    void Beep();
    void Abortable(bool on);

private:
    Link& link_;
    LoaderDisplay display_;
    bool promptSeen_ = false;
};

}  // namespace chipwright
