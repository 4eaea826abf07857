// Read-back verify: every range the download programmed is read with the
// loader's binary read ("d") and compared with the files.

#include "chipwright/loader/loader_program.h"

#include "platform/text_format.h"

#include <cmath>

namespace chipwright {

namespace {

// Field widths of the "d" command's address and byte count. The address width is also used when
// logging addresses.
constexpr int kReadAddressDigits = 8;
constexpr int kReadCountDigits = 3;

std::string MismatchLine(const Mismatch& m) {
    return "Verify FAILED at " + platform::formatHex(m.address, kReadAddressDigits) + ": file " +
           platform::formatHex(m.expected, 2) + ", flash " + platform::formatHex(m.found, 2);
}

}  // namespace

// The ranges come from image_ with overlaps already settled, and each range is read in blocks of
// kVerifyBlockBytes. The first failing block stops the whole verify, and progress is reported as
// the percentage of all bytes checked so far.
bool ProgramEngine::Verify(bool oldLoader) {
    if (oldLoader) {
        framing_.Log("Verify is not possible with this Flashloader-version!");
        return false;
    }
    const std::vector<ImageRange> ranges = image_.Ranges();
    // With no ranges, total stays 0 and the loop never runs, so the percentage division is never
    // reached.
    uint64_t total = 0;
    for (const ImageRange& r : ranges) total += r.bytes.size();
    framing_.Log("verifying " + std::to_string(total) + " bytes in " +
                 std::to_string(ranges.size()) + " ranges...");
    link_.ClearErrorAndAbort();
    // Aborting is allowed only while blocks are being read; afterwards both the abort flag and the
    // progress bar are reset on either outcome.
    framing_.Abortable(true);
    uint64_t done = 0;
    bool ok = true;
    for (const ImageRange& range : ranges) {
        for (const ReadBlock& block : SplitReadBlocks(range, kVerifyBlockBytes)) {
            ok = VerifyBlock(block.address, range.bytes.data() + block.offset, block.size);
            if (!ok) break;
            done += block.size;
            framing_.Progress(static_cast<int>(
                std::lround(100.0 * static_cast<double>(done) / static_cast<double>(total))));
        }
        if (!ok) break;
    }
    framing_.Abortable(false);
    framing_.Progress(0);
    if (ok) {
        framing_.Log("Verify OK: " + std::to_string(total) + " bytes");
        framing_.Status(0, "Verify OK");
    } else {
        framing_.Status(0, "Verify FAILED !");
        framing_.Beep();
    }
    return ok;
}

// After a handshake, sends 'd' followed by the address and byte count, waits for ':', collects
// exactly `size` bytes under kVerifyBlockMs, and compares them with the expected bytes.
bool ProgramEngine::VerifyBlock(uint32_t address, const uint8_t* expected, uint32_t size) {
    const std::string at = platform::formatHex(address, kReadAddressDigits);
    framing_.Status(0, "Verifying " + at);
    // Discards bytes that are already waiting, so stale input is not read as part of this reply.
    framing_.DiscardPending();
    if (!framing_.PromptHandshake()) return false;
    link_.SendByte('d');
    link_.SendText(at);
    link_.SendText(platform::formatHex(size, kReadCountDigits));
    link_.ClearLinkError();
    // The data follow the ":" at once: nothing after it may be discarded.
    const WaitEnd colon =
        framing_.ReadUntil([](uint8_t b) { return b == ':'; }, LoaderFraming::kColonLimitMs);
    if (colon != WaitEnd::Done) {
        framing_.ReportStops();
        framing_.ReportNoColon();
        return false;
    }
    std::vector<uint8_t> found;
    found.reserve(size);
    // One time limit covers the whole block. ReadUntil stops early only when the limit or a stop
    // ends it, so a short `found` means the data did not all arrive.
    framing_.StartLimit(kVerifyBlockMs);
    framing_.ReadUntil([&](uint8_t b) {
        found.push_back(b);
        return found.size() == size;
    });
    framing_.EndLimit();
    if (found.size() < size) {
        framing_.ReportStops();
        framing_.Log("Verify: " + at + " read " + std::to_string(found.size()) + " of " +
                     std::to_string(size) + " bytes");
        return false;
    }
    // The comparison runs only once the full length has been read, and it logs just the first
    // differing byte.
    if (const auto m = FirstMismatch(address, expected, found.data(), size)) {
        framing_.Log(MismatchLine(*m));
        return false;
    }
    return true;
}

}  // namespace chipwright
