// Read (a text dump into the log and a file) and Read to File (raw blocks).

#include "loader_engine.h"

#include "platform/text_format.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace chipwright {

namespace {

// The bytes the block read waits on: the loader's prompt, the ":" before the data, and the
// carriage return that ends the echo.
constexpr uint8_t kPrompt = '>';
constexpr uint8_t kColon = ':';
constexpr uint8_t kCarriageReturn = '\r';
// Read to File: the address parameter is always eight digits.
constexpr int kBlockAddressDigits = 8;

// True for 1 to maxDigits hex digits. An empty field or any other character fails.
bool HexField(std::string_view text, int maxDigits) {
    return !text.empty() && static_cast<int>(text.size()) <= maxDigits &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return platform::hexDigitValue(c) >= 0; });
}

}  // namespace

ReadResult LoaderEngine::Read(const std::string& addressText, const std::string& countText,
                              const std::string& dumpFile) {
    ReadResult r;
    framing_.Status(0, "Read memory");
    // The loader takes the address at its width and the count in four digits;
    // anything else would run into its command letters.
    constexpr int kCountMaxDigits = 4;
    // Because of std::max, up to eight address digits pass even when addressDigits is smaller, for
    // example 6.
    if (!HexField(addressText, std::max(settings_.addressDigits, 8)) ||
        !HexField(countText, kCountMaxDigits)) {
        r.status = LoaderStatus::BadInput;
        r.detail = "Read: address \"" + addressText + "\" or count \"" + countText +
                   "\" is no hex number the loader takes";
        framing_.Log(r.detail);
        return r;
    }
    link_.ClearErrorAndAbort();
    std::ofstream file;
    // An empty dumpFile means the dump goes to the log only. An existing file is truncated.
    if (!dumpFile.empty()) {
        file.open(dumpFile, std::ios::out | std::ios::trunc);
        if (!file) {
            r.status = LoaderStatus::FileError;
            r.detail = "Cannot create file " + dumpFile;
            return r;
        }
    }
    framing_.DiscardPending();
    link_.SendByte('r');
    // A false from SendParameter, whether from a missing ":" or a differing echo, ends the read as
    // NoColon.
    if (!framing_.SendParameter(addressText, settings_.addressDigits, kReadStepMs) ||
        !framing_.SendParameter(countText, kCountDigits, kReadStepMs)) {
        r.status = LoaderStatus::NoColon;
        return r;
    }
    framing_.StartLimit(kReadStepMs);
    // Skips the echo of the command up to its carriage return. The ClearErrorAndAbort below drops
    // a time-out here, so a missing echo does not stop the dump.
    framing_.ReadUntil([](uint8_t b) { return b == kCarriageReturn; });  // the echo line
    framing_.EndLimit();
    // The first dump line gets kReadStepMs, and each later line gets kDumpLimitMs counted from the
    // previous line end, so a long dump is limited per line and not in total.
    framing_.StartLimit(kReadStepMs);
    framing_.Abortable(true);
    link_.ClearErrorAndAbort();
    ReplyLine line;
    framing_.ReadUntil([&](uint8_t b) {
        const ReplyLine::Kind kind = line.Add(b);
        if (kind == ReplyLine::Kind::LineEnd) {
            framing_.Log(line.text());
            r.lines.push_back(line.text());
            // Only dump lines that contain '|' go to the file, each ended with CR LF. Every line
            // still goes to the log and to r.lines.
            if (file.is_open() && line.text().find('|') != std::string::npos)
                file << line.text() << "\r\n";
            line.Clear();
            link_.StartTimer1(kDumpLimitMs);  // the same interval again keeps the period
        }
        return kind == ReplyLine::Kind::Prompt;
    });
    framing_.Abortable(false);
    framing_.EndLimit();
    framing_.ReportStops();
    // The status follows the flags through FromStops, and r.lines keeps what arrived even when the
    // dump stopped.
    r.status = FromStops().status;
    return r;
}

// One block: prompt, "d" with address and count, ":" and n raw bytes.
bool LoaderEngine::ReadBlock(uint32_t address, uint32_t n, std::vector<uint8_t>& out) {
    // The carriage return asks for a fresh prompt before each block. The prompt wait's own outcome
    // is not tested.
    link_.SendByte(kCarriageReturn);
    framing_.StartLimit(kBlockPromptMs);
    framing_.ReadUntil([](uint8_t b) { return b == kPrompt; });
    framing_.EndLimit();
    link_.SendByte('d');
    link_.SendText(platform::formatHex(address, kBlockAddressDigits));
    link_.SendText(platform::formatHex(n, kCountDigits));
    framing_.ReadUntil([](uint8_t b) { return b == kColon; }, LoaderFraming::kColonLimitMs);
    // The time-out is checked first, so with both flags set the missing ":" is reported.
    if (framing_.timedOut()) {
        framing_.ReportNoColon();
        return false;
    }
    if (framing_.aborted()) return false;
    framing_.StartLimit(kBlockDataMs);
    out.clear();
    // out keeps every byte that arrived, so a block cut short still hands its partial data to
    // ReadToFile.
    framing_.ReadUntil([&](uint8_t b) {
        out.push_back(b);
        return out.size() >= n;
    });
    framing_.EndLimit();
    framing_.ReportStops();
    // A time-out during the data is also logged as a missing prompt.
    if (framing_.timedOut() && !framing_.aborted()) framing_.ReportNoPrompt();
    return !framing_.stopped();
}

ReadToFileResult LoaderEngine::ReadToFile(const std::string& path) {
    ReadToFileResult r;
    if (version_ == loader_text::kOldVersion) {
        framing_.Log("Binary read is not implemented in this Flashloader-version!");
        r.status = LoaderStatus::NotSupported;
        return r;
    }
    framing_.Status(0, "Read memory to file");
    link_.ClearErrorAndAbort();
    const int64_t start = link_.TimeOfDayMs();
    framing_.DiscardPending();
    const ReadRange range = ReadToFileRange(settings_.deviceCode);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        r.status = LoaderStatus::FileError;
        r.detail = "Cannot create file " + path;
        return r;
    }
    framing_.Abortable(true);
    framing_.Log("reading " + std::to_string(range.length) + " bytes to file...");
    uint32_t address = range.first;
    uint32_t remaining = range.length;
    std::vector<uint8_t> block;
    // Each pass reads at most kReadBlock bytes, from range.first upward. With range.length 0
    // nothing is read and the run counts as finished.
    while (remaining > 0 && !framing_.aborted()) {
        if (framing_.timedOut()) {
            framing_.ReportNoPrompt();
            break;
        }
        const uint32_t n = std::min(kReadBlock, remaining);
        const bool whole = ReadBlock(address, n, block);
        // The block is written before its result is checked, so a block cut short still reaches
        // the file and bytesStored.
        file.write(reinterpret_cast<const char*>(block.data()),
                   static_cast<std::streamsize>(block.size()));
        r.bytesStored += block.size();
        ++r.blocks;
        if (!whole) break;
        address += n;
        remaining -= n;
        // Example: range.length 4096 with 1024 bytes done gives lround(1024 * 100 / 4096) = 25.
        framing_.Progress(static_cast<int>(
            std::lround(static_cast<double>(range.length - remaining) * 100.0 / range.length)));
        framing_.Status(0, "Reading " + platform::formatHex(address, kBlockAddressDigits));
    }
    framing_.Abortable(false);
    const bool problem = framing_.stopped() || remaining > 0;
    framing_.Log(problem ? "reading to file aborted with problem" : "reading finished");
    file.close();
    framing_.Progress(0);
    LogDuration("reading", start);
    // Aborted wins over Timeout when both flags are set.
    r.status = problem ? (framing_.aborted() ? LoaderStatus::Aborted : LoaderStatus::Timeout)
                       : LoaderStatus::Ok;
    return r;
}

}  // namespace chipwright
