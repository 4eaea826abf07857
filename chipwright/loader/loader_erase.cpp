// Blank check, chip erase, external chip erase and sector erase.

#include "loader_engine.h"

#include <algorithm>
#include <cmath>

namespace chipwright {

namespace {

constexpr uint8_t kDot = '.';
constexpr uint8_t kPrompt = '>';
constexpr uint8_t kCarriageReturn = '\r';
constexpr int kDots = 3;
// The blank check's progress bar fills over six result lines.
constexpr int kProgressLines = 6;
constexpr char kEraseOk[] = " OK ";
constexpr char kSectorOk[] = "OK";
constexpr char kDamageWarning[] =
    "                       THE DEVICE COULD BE DAMAGED PERMANTENTLY !!!";
// The devices whose sector number needs two digits.
constexpr int kTwoDigitSectorsDevice = 16;
// A chip erase of the other devices paints Sec1..Sec9.
constexpr int kInternalShapes = 9;

}  // namespace

// Each carriage return moves to the next result line. On a line, "0" marks not blank, "1" blank
// and "2" absent, and a later digit on the same line overwrites an earlier one. Past the last line
// a "0" still clears allBlank, while other digits are ignored. Returns true only when ">" ended
// the read.
bool LoaderEngine::ReadBlankLines(BlankCheckLines& lines) {
    int line = 0;
    const WaitEnd end = framing_.ReadUntil([&](uint8_t c) {
        const bool inRange = line < kBlankLines;
        const auto k = static_cast<size_t>(std::min(line, kBlankLines - 1));
        if (c == '0') {
            if (inRange) lines.blank[k] = false;
            lines.allBlank = false;
        } else if (c == '1' && inRange) {
            lines.blank[k] = true;
        }
        if ((c == '0' || c == '1' || c == '2') && inRange) {
            lines.present[k] = c != '2';
            lines.reported[k] = true;
        }
        if (c >= '0' && c <= '2')
            framing_.Progress(
                std::min(100, static_cast<int>(std::lround(line * 100.0 / kProgressLines))));
        if (c == kCarriageReturn) ++line;
        // A message mark in the result hands the stream to the message reader until the closing
        // mark.
        if (c == LoaderFraming::kMessageMark) framing_.ReadLoaderMessage(MessageLines::Pieces);
        return c == kPrompt;
    });
    return end == WaitEnd::Done;
}

BlankCheckResult LoaderEngine::BlankCheck() {
    BlankCheckResult r;
    framing_.Status(0, "Blank Check");
    link_.ClearErrorAndAbort();
    framing_.Abortable(true);
    // If the handshake fails, EndAutoRun sets the NoPrompt status and the code even outside
    // automatic mode.
    const bool prompt = framing_.PromptHandshake(LoaderFraming::kPromptLimitMs);
    framing_.Progress(0);
    if (!prompt) {
        r.EndAutoRun(LoaderStatus::NoPrompt, kResultNotAccepted);
        framing_.Abortable(false);
        return r;
    }
    // A failed send requests an abort, so the dot and result loops below stop at once.
    if (!link_.SendByte('b')) link_.requestAbort();
    panel_.PaintWhite();
    panel_.hint.fill(sector_text::kNotImplemented);
    framing_.Log("Checking...");
    framing_.StartLimit(kDotsLimitMs);
    // The three dots share one 3000 ms limit, and bytes other than "." are skipped while waiting.
    for (int i = 0; i < kDots && !framing_.stopped(); ++i) {
        bool dot = false;
        while (!dot && !framing_.stopped()) {
            link_.ProcessMessages();
            const auto b = link_.ReadCharWait(LoaderFraming::kByteWaitMs);
            dot = b && *b == kDot;
        }
    }
    framing_.EndLimit();
    link_.RestartTimer1(kBlankResultMs);  // LinkError stays: a late "." ends it at once
    // The return value is not used: abort and timeout are read from the stop flags below.
    ReadBlankLines(r.lines);
    framing_.EndLimit();
    framing_.Abortable(false);
    framing_.Progress(0);
    // The panel is painted even after a stop, with whatever lines had arrived.
    PaintBlankCheck(panel_, settings_.deviceCode, r.lines);
    if (framing_.aborted()) {
        framing_.Log("Blank Check aborted");
        r.EndAutoRun(LoaderStatus::Aborted, kResultAborted);
        framing_.Beep();
        return r;
    }
    // Unlike an abort, a timeout records no code and does not end the automatic run.
    if (framing_.timedOut()) {
        framing_.Log("Blank Check aborted - timeout");
        r.status = LoaderStatus::Timeout;
        return r;
    }
    framing_.Log("Blank Check finished");
    if (settings_.autoMode) {
        const EraseSettings es{settings_.deviceCode, settings_.firstSectorNumber,
                               settings_.autoSectorList, settings_.ignoreBlankResult};
        r.decision = DecideErase(r.lines, es);
        r.next = r.decision.next == EraseChoice::ChipErase     ? LoaderNext::ChipErase
                 : r.decision.next == EraseChoice::SectorErase ? LoaderNext::SectorErase
                                                               : LoaderNext::ProgFile;
    } else {
        // With nothing to erase the field still offers the first sector.
        const std::string list = NotBlankSectors(r.lines, settings_.firstSectorNumber);
        r.sectorEraseText = list.empty() ? std::string(1, '1') : list;
    }
    return r;
}

// The erase's reply after its countdown started: " OK " (or "OK" trimmed at
// the line end) marks success; ">" ends, for the external erase only after
// success.
bool LoaderEngine::WaitEraseOk(bool trimmed, bool promptEnds, bool promptOnlyAfterOk) {
    std::string line;
    bool ok = false;
    framing_.ReadUntil([&](uint8_t c) {
        if (!trimmed && line == kEraseOk) ok = true;
        if (c == kCarriageReturn) {
            if (trimmed) {
                ReplyLine l;
                for (char ch : line) l.Add(static_cast<uint8_t>(ch));
                if (l.Trimmed() == kSectorOk) ok = true;
            }
            line.clear();
        } else if (c >= 0x20 && c <= 0x7E) {
            line += static_cast<char>(c);
        }
        if (c == kPrompt && promptEnds) return !promptOnlyAfterOk || ok;
        return !trimmed && !promptOnlyAfterOk && ok;
    });
    return ok;
}

EraseResult LoaderEngine::ChipErase() {
    EraseResult r;
    const int64_t start = link_.TimeOfDayMs();
    framing_.Status(0, "Chip erase");
    link_.ClearErrorAndAbort();
    framing_.DiscardPending();
    framing_.Abortable(true);
    framing_.Log("Chip erase in process...");
    link_.SendText("c");
    link_.ExpectText("...");
    framing_.Log(loader_text::kCaution);
    // Ends the earlier limit so the countdown, started next, is the only limit on the erase.
    framing_.EndLimit();
    countdown_.Start(settings_.chipEraseTimeoutS);
    const bool ok = WaitEraseOk(false, true, false);
    countdown_.Stop();
    framing_.Abortable(false);
    framing_.ReportStops();
    if (!ok) {
        framing_.Log("Chip-erase FAILED !");
        // A stop gives the Aborted or Timeout status, and without one the erase counts as Failed.
        // Either way the erase-failed code is recorded.
        r.EndAutoRun(framing_.stopped() ? FromStops().status : LoaderStatus::Failed,
                     kResultEraseFailed);
        LogDuration("erasing", start);
        return r;
    }
    framing_.Log("Chip-erase successful");
    // Shapes the blank check left white stay white. The external erase only sets externalErased
    // and never changes the chip erase's status.
    if (HasExternalFlash(settings_.deviceCode)) {
        for (SectorColour& c : panel_.colour)
            if (c != SectorColour::White) c = SectorColour::Green;
        const auto ext = ExternalChipErase();
        r.externalErased = ext && ext->ok();
    } else {
        // Paints the first nine shapes green.
        std::fill_n(panel_.colour.begin(), kInternalShapes, SectorColour::Green);
        panel_.summary = sector_text::kFlashBlank;
    }
    link_.ExpectText(" ");
    if (settings_.autoMode) r.next = LoaderNext::ProgFile;
    LogDuration("erasing", start);
    return r;
}

std::optional<LoaderResult> LoaderEngine::ExternalChipErase() {
    // Without the page shown and enabled there is no external erase and no result.
    if (!settings_.externalFlashShown || !settings_.externalFlashEnabled) return std::nullopt;
    // Both "0" and "00" skip the extra handshake. Any other value gets one first, and a stop
    // during it returns that stop's status.
    if (settings_.csErase != "00" && settings_.csErase != "0") {
        framing_.Status(0, "Chip erase");
        link_.ClearErrorAndAbort();
        framing_.Abortable(true);
        framing_.PromptHandshake(link_.timer1().interval());
        framing_.Abortable(false);
        if (framing_.stopped()) return FromStops();
    }
    link_.ClearErrorAndAbort();
    framing_.Abortable(true);
    framing_.Log("External Chip erase in process...");
    framing_.Log(loader_text::kCaution);
    link_.SendText("e");
    framing_.EndLimit();
    // Unlike chip erase, no "..." is awaited: the 180 s countdown starts right after "e".
    countdown_.Start(kExtChipEraseTimeoutS);
    const bool ok = WaitEraseOk(false, true, true);
    countdown_.Stop();
    framing_.Abortable(false);
    framing_.ReportStops();
    framing_.Log(ok ? "External Chip-erase successful" : "External Chip-erase failed");
    LoaderResult r = FromStops();
    // A reply without success and without a stop counts as Failed.
    if (!ok && r.ok()) r.status = LoaderStatus::Failed;
    return r;
}

bool LoaderEngine::EraseSector(const std::string& number) {
    framing_.Status(0, "Sector erase");
    link_.ClearErrorAndAbort();
    framing_.DiscardPending();
    // Device 16 pads the number to two digits ("5" becomes "05"). Width 0 sends it unchanged.
    const int width = settings_.deviceCode == kTwoDigitSectorsDevice ? 2 : 0;
    framing_.Log("Sector " + number + " erase in process...");
    link_.SendByte('s');
    // A missing ":" fails the sector before the countdown starts and before abort is offered.
    if (!framing_.SendParameter(number, width)) return false;
    framing_.Abortable(true);
    framing_.Log(loader_text::kCaution);
    framing_.Log(kDamageWarning);
    countdown_.Start(settings_.sectorEraseTimeoutS);
    const bool ok = WaitEraseOk(true, true, false);
    countdown_.Stop();
    framing_.Abortable(false);
    framing_.ReportStops();
    framing_.Log(ok ? "Sector erase successful" : "Sector erase FAILED !");
    return ok;
}

SectorEraseResult LoaderEngine::SectorErase(const std::string& sectorList) {
    SectorEraseResult r;
    const int64_t start = link_.TimeOfDayMs();
    // A sector that fails without a stop does not end the loop. Only an abort or a timeout skips
    // the remaining runs.
    for (const std::string& run : HexRuns(sectorList)) {
        r.sectors.push_back({run, EraseSector(run)});
        if (framing_.stopped()) break;
    }
    LogDuration("erasing", start);
    const LoaderResult stops = FromStops();
    // The status reflects only stops, so failed sectors with no stop still leave it Ok.
    r.status = stops.status;
    if (!settings_.autoMode) {
        // Interactive erases always go on to a new blank check. Automatic runs go on to
        // programming unless a stop occurred.
        r.next = LoaderNext::BlankCheck;
    } else if (framing_.stopped()) {
        framing_.Log("Sector-erase FAILED !");
        r.EndAutoRun(r.status, kResultEraseFailed);
    } else {
        r.next = LoaderNext::ProgFile;
    }
    return r;
}

}  // namespace chipwright
