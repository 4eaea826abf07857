// The boot-ROM operations of the page "BootROM_Functions": Write File, Write
// Byte, Call, Read and Get Checksum.

#include "bootrom.h"

#include "packets.h"
#include "platform/paths.h"
#include "platform/text_format.h"
#include "text_utils.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace chipwright {

namespace {

constexpr uint8_t kAnnounce = static_cast<uint8_t>(BootCommand::Announce);
constexpr int kIdle = 0;
// bootRomActivity values of the operations here; any nonzero value keeps the keep-alive silent.
constexpr int kActivityWriteFile = 1;
constexpr int kActivityWriteByte = 2;
constexpr int kActivityCall = 3;
constexpr int kActivityRead = 4;
constexpr int kActivityChecksum = 5;

// Binary content as a string for SendText: the length is passed explicitly, so zero bytes survive.
std::string AsText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A refusal carries only the status and detail; aborted stays false and linkError 0.
BootRomResult Refused(BootRomStatus status, std::string detail = {}) {
    BootRomResult r;
    r.status = status;
    r.detail = std::move(detail);
    return r;
}

// Where a file was looked for, in full: a relative name depends on the work path.
std::string TriedPath(const std::string& path) {
    // Falls back to the name as given when absolute() fails.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return "File tried: " + (ec ? path : full.lexically_normal().string());
}

}  // namespace

std::string BootRomEngine::Resolve(const std::string& name) const {
    // Names starting with '/' or '\\' or with a drive colon ("C:x.bin") are used as given;
    // "loader.bin" with work path "/opt/w" becomes joinPath("/opt/w", "loader.bin").
    const bool absolute =
        !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
    if (absolute || workPath_.empty()) return name;
    return platform::joinPath(workPath_, name);
}

// Status Ok unless an abort or a link error is pending, in which case it takes the given failure
// status; both values are copied into the result.
BootRomResult BootRomEngine::Finish(BootRomStatus failure) const {
    BootRomResult r;
    r.aborted = st_.abortRequested;
    r.linkError = st_.linkError;
    if (r.aborted || r.linkError != 0) r.status = failure;
    return r;
}

bool BootRomEngine::PacketWrite(uint32_t address, const uint8_t* data, uint16_t size,
                                int dataAckMs) {
    // The header packet must be acknowledged within kAckWaitMs before the data and its one-byte
    // checksum follow; the second acknowledgement gets dataAckMs (kBlockAckWaitMs for file
    // blocks).
    const Packet packet = WritePacket(address, size);
    const uint8_t sum = PacketDataChecksum(data, size);
    bool ok = link_.SendText(AsText(packet.data(), packet.size()));
    // A timed-out wait gives nullopt, which never equals kPacketAck, so it fails like a wrong
    // byte.
    if (ok) ok = WaitForByte(kAckWaitMs) == kPacketAck;
    if (ok) ok = link_.SendText(AsText(data, size)) && link_.SendText(AsText(&sum, 1));
    if (ok) ok = WaitForByte(dataAckMs) == kPacketAck;
    if (!ok) st_.linkError = 1;
    return ok;
}

// ---- Write File ------------------------------------------------------------------------

BootRomResult BootRomEngine::WriteFile(const std::string& fileName, uint32_t address) {
    st_.bootRomActivity = kActivityWriteFile;
    lastPercent_ = -1;
    // Every return goes through done so the activity ends idle on all paths.
    auto done = [this](BootRomResult r) {
        st_.bootRomActivity = kIdle;
        return r;
    };
    if (fileName.empty()) {
        link_.Log("no File specified !");
        return done(Refused(BootRomStatus::NoFile));
    }
    // Read only: the installed loader files belong to root, and nothing is
    // ever written to them.
    const std::string path = Resolve(fileName);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        link_.Log("File open error (" + fileName + ") !");
        link_.Log(TriedPath(path));
        return done(Refused(BootRomStatus::FileOpenError, path));
    }
    file.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(file.tellg());
    const LoaderSizeCheck check = CheckLoaderFileSize(size);
    for (const std::string& line : check.logLines) link_.Log(line);
    // The detail of a refused file is the last size-check log line.
    if (!check.accepted) return done(Refused(BootRomStatus::FileTooLarge, check.logLines.back()));

    std::vector<uint8_t> bytes(size);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!file) {
        link_.Log("File open error (" + fileName + ") !");
        return done(Refused(BootRomStatus::FileOpenError, fileName));
    }

    st_.linkError = 0;
    link_.Log("bincommand:");
    const int64_t start = link_.TimeOfDayMs();
    BootRomResult r =
        IsPacketRom() ? WriteFilePacket(address, bytes) : WriteFileByteCommand(address, bytes);
    // A refused command ends without the "write aborted" line, the progress reset or the timing.
    if (r.status == BootRomStatus::CommandNotAccepted) return done(r);
    if (r.status != BootRomStatus::Ok)
        link_.Log("write aborted - reset MCU and retry !");
    else
        link_.Log("write finished.");
    // Clears the progress display once the transfer has ended, passed or failed.
    if (progress_) progress_(0);
    if (showTimings_)
        link_.Log("Time for downloading : " +
                  FormatElapsed(ElapsedSinceMs(start, link_.TimeOfDayMs())) + " !");
    return done(r);
}

BootRomResult BootRomEngine::WriteFileByteCommand(uint32_t address,
                                                  const std::vector<uint8_t>& file) {
    link_.FlushInput();
    if (!ByteCommand(kAnnounce, CommandAck(BootCommand::Announce)) ||
        !ByteCommand(static_cast<uint8_t>(BootCommand::Write), CommandAck(BootCommand::Write))) {
        link_.Log("Command not accepted !");
        return Refused(BootRomStatus::CommandNotAccepted);
    }
    // The handshake's echo flag, kept here and restored after the transfer.
    const bool echo = st_.echoMode;
    if (echo) link_.FlushInput();
    const auto header = ReadWriteHeader(address, static_cast<uint16_t>(file.size()));
    // Bytes sent include the header; an echoing line returns every one of them, so the echo target
    // is total.
    const size_t total = header.size() + file.size();
    link_.Log("writing " + std::to_string(file.size()) + " bytes...");
    st_.runningChecksum = 0;
    // The echoes of a K-line are only counted here; waiting for each would
    // double the time of a transfer that takes minutes anyway.
    st_.echoMode = false;
    size_t sent = 0;
    size_t echoes = 0;
    while (sent < total && !st_.abortRequested && st_.linkError == 0) {
        const uint8_t b = sent < header.size() ? header[sent] : file[sent - header.size()];
        if (!link_.SendText(AsText(&b, 1))) st_.linkError = 1;  // the port is gone
        ++sent;
        // Only file bytes enter the checksum and progress: with a header of h bytes, sent becomes
        // h + 1 when file[0] has gone.
        if (sent > header.size()) {
            st_.runningChecksum = AddToChecksum(st_.runningChecksum, &b, 1);
            Progress(sent - header.size(), file.size());
        }
        if (echo)
            while (link_.ReadCharNow()) ++echoes;
    }
    if (echo && !st_.abortRequested && st_.linkError == 0) {
        // The last echoes follow the last bytes out: their wait starts once those have left.
        const bool sent = link_.WaitUntilSent([&] {
            while (link_.ReadCharNow()) ++echoes;
        });
        if (!sent && !st_.abortRequested) st_.linkError = 1;
    }
    if (echo && !st_.abortRequested && st_.linkError == 0) {
        link_.RestartTimer1(kEchoDrainMs);
        // Waits until every sent byte has echoed, or until the kEchoDrainMs timer ends it through
        // linkError.
        while (echoes < total && st_.linkError == 0 && !st_.abortRequested) {
            if (link_.ReadCharNow())
                ++echoes;
            else
                link_.ProcessMessages();
        }
        link_.StopTimer1();
    }
    st_.echoMode = echo;
    // The checksum is only awaited when the transfer and echo drain left no error.
    if (st_.linkError == 0) CalcChecksum(true);
    return Finish(BootRomStatus::TransferFailed);
}

BootRomResult BootRomEngine::WriteFilePacket(uint32_t address, const std::vector<uint8_t>& file) {
    link_.Log("writing " + std::to_string(file.size()) + " bytes...");
    // Kept so that Call can rewrite one byte of this image at its call address.
    packetImage_ = file;
    packetImageAddress_ = address;
    for (const PacketBlock& block : SplitPacketBlocks(address, file.size(), BlockSize())) {
        // The loop stops at the first failed or aborted block; Finish reports it as
        // TransferFailed.
        if (st_.abortRequested || st_.linkError != 0) break;
        if (!PacketWrite(block.address, file.data() + block.offset, block.size, kBlockAckWaitMs))
            break;
        Progress(block.offset + block.size, file.size());
    }
    return Finish(BootRomStatus::TransferFailed);
}

// ---- Write Byte ------------------------------------------------------------------------

BootRomResult BootRomEngine::WriteByte(uint32_t address, const std::vector<uint8_t>& value) {
    if (value.empty()) return Refused(BootRomStatus::BadInput, "Write byte: no value !");

    // The previous activity is restored afterwards rather than idle.
    const int previous = st_.bootRomActivity;
    st_.bootRomActivity = kActivityWriteByte;
    BootRomResult r;
    // Devices that need their bus registers set first run the writer before the byte; if it fails
    // nothing is sent and linkError reads at least 1.
    if (device_ && device_->boot.busRegistersBeforeWriteByte && busWriter_ && !busWriter_()) {
        r.status = BootRomStatus::TransferFailed;
        r.linkError = st_.linkError != 0 ? st_.linkError : 1;
    } else if (IsPacketRom()) {
        st_.linkError = 0;
        const bool ok =
            PacketWrite(address, value.data(), static_cast<uint16_t>(value.size()), kAckWaitMs);
        r = ReportWrite(!ok);
    } else {
        r = BSL_ZXK_Write(address, value);
    }
    st_.bootRomActivity = previous;
    return r;
}

// ---- Call ------------------------------------------------------------------------------

BootRomResult BootRomEngine::Call(uint32_t address) {
    std::optional<uint8_t> imageByte;
    if (IsPacketRom()) {
        // The call packet has no address: rewriting one loader byte there sets it.
        imageByte = ByteAtAddress(packetImage_, packetImageAddress_, address);
        if (!imageByte)
            return Refused(BootRomStatus::BadInput, "Call address " +
                                                        platform::formatHex(address, 6) +
                                                        " lies outside the loader written !");
    }
    st_.bootRomActivity = kActivityCall;
    st_.linkError = 0;
    link_.Log("bincommand:");
    link_.FlushInput();
    bool accepted;
    if (IsPacketRom()) {
        accepted = PacketWrite(address, &*imageByte, 1, kAckWaitMs);
        if (accepted) {
            const Packet call = CallPacket();
            link_.SendText(AsText(call.data(), call.size()));
            // Up to two characters waiting after the call packet are taken and discarded without
            // waiting.
            for (int i = 0; i < 2; ++i) link_.ReadCharNow();
        }
    } else {
        accepted = ByteCommand(kAnnounce, CommandAck(BootCommand::Announce));
        if (accepted) {
            link_.Log("\"call\"");
            accepted =
                ByteCommand(static_cast<uint8_t>(BootCommand::Call), CommandAck(BootCommand::Call));
        }
        if (accepted) {
            // The target address follows the accepted command, least significant byte first.
            const auto a = AddressBytesLsbFirst(address);
            link_.SendText(AsText(a.data(), a.size()));
        }
    }
    if (!accepted) {
        link_.Log("Command not accepted !");
        BootRomResult r = Refused(BootRomStatus::CommandNotAccepted);
        r.linkError = st_.linkError;
        return r;
    }
    // An abort after the command was accepted is still reported, and the flag is cleared so the
    // next operation does not start aborted.
    const bool aborted = st_.abortRequested;
    link_.Log("call initiated - waiting for initialization...");
    st_.linkError = 0;
    st_.abortRequested = false;
    if (aborted) {
        link_.Log("aborted...");
        BootRomResult r = Refused(BootRomStatus::Aborted);
        r.aborted = true;
        return r;
    }
    return {};
}

// ---- Read and Get Checksum -------------------------------------------------------------

BootRomResult BootRomEngine::Read(uint32_t address, uint32_t count,
                                  const std::string& dumpFileName) {
    if (IsPacketRom()) {
        link_.Log("BootRom-read is not supported by this BootRom");
        return Refused(BootRomStatus::NotSupported);
    }

    const int previous = st_.bootRomActivity;
    st_.bootRomActivity = kActivityRead;
    lastPercent_ = -1;
    BootRomResult r;
    const std::string path = Resolve(dumpFileName);
    // The dump file is truncated before anything is read, so a failed read leaves only the blocks
    // that came in.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        link_.Log("File open error !");
        link_.Log(TriedPath(path));
        r = Refused(BootRomStatus::FileOpenError, path);
    } else {
        uint32_t done = 0;
        for (const ReadBlock& block : SplitReadBlocks(address, count)) {
            // done counts the earlier blocks so the progress runs over the whole count, not per
            // block.
            r = ReadOneBlock(block.address, block.count, out, done, count);
            if (!r.ok()) break;
            done += block.count;
        }
    }
    st_.bootRomActivity = previous;
    return r;
}

BootRomResult BootRomEngine::ReadOneBlock(uint32_t address, uint16_t count, std::ostream& out,
                                          uint32_t done, uint32_t total) {
    st_.linkError = 0;
    link_.Log("bincommand:");
    link_.FlushInput();
    bool accepted = ByteCommand(kAnnounce, CommandAck(BootCommand::Announce));
    if (accepted) {
        link_.Log("\"read\"");
        accepted =
            ByteCommand(static_cast<uint8_t>(BootCommand::Read), CommandAck(BootCommand::Read));
    }
    if (!accepted) {
        link_.Log("Command not accepted !");
        BootRomResult r = Refused(BootRomStatus::CommandNotAccepted);
        // A refusal always reports linkError 1 and leaves it set in the shared state too.
        r.linkError = st_.linkError = 1;
        return r;
    }
    for (uint8_t b : ReadWriteHeader(address, count))
        if (!link_.SendByte(b)) ++st_.linkError;
    link_.Log(ReadingLogLine(address, count));
    st_.runningChecksum = 0;
    if (st_.linkError == 0 && !link_.WaitUntilSent()) st_.linkError = 1;
    // Started even when the header failed; the loop below does not run then.
    link_.RestartTimer1(kReadByteGapMs);
    uint32_t got = 0;
    while (got < count && st_.linkError == 0 && !st_.abortRequested) {
        if (!link_.PollChar()) {
            link_.ProcessMessages();
            continue;
        }
        const uint8_t b = link_.GetChar();
        // Bytes are written as they arrive, so a block that fails part way still leaves its bytes
        // in the file.
        out.put(static_cast<char>(b));
        st_.runningChecksum = AddToChecksum(st_.runningChecksum, &b, 1);
        ++got;
        // With kReadByteGapMs 1000, a block of any size passes as long as no two bytes are more
        // than a second apart.
        link_.RestartTimer1(kReadByteGapMs);  // limits the gap, not the whole block
        Progress(done + got, total);
    }
    link_.StopTimer1();
    if (st_.abortRequested) {
        link_.Log("aborted...");
        return Finish(BootRomStatus::Aborted);
    }
    if (st_.linkError != 0) {
        link_.Log("ERROR : Time-Out !");
        return Finish(BootRomStatus::Timeout);
    }
    // The checksum is compared with the sum of this block's bytes, started from 0 above.
    if (!CalcChecksum(true)) return Finish(BootRomStatus::TransferFailed);
    link_.Log("read finished.");
    return {};
}

BootRomResult BootRomEngine::GetChecksum() {
    if (IsPacketRom()) {
        link_.Log("single checksum reading is not supported by this BootRom");
        return Refused(BootRomStatus::NotSupported);
    }
    // runningChecksum is not reset here, so the ROM's checksum is compared with the sum the last
    // transfer left.
    st_.bootRomActivity = kActivityChecksum;
    st_.linkError = 0;
    link_.Log("bincommand");
    bool accepted = ByteCommand(kAnnounce, CommandAck(BootCommand::Announce));
    if (accepted) {
        link_.Log("\"CS\"");
        accepted = ByteCommand(static_cast<uint8_t>(BootCommand::Checksum),
                               CommandAck(BootCommand::Checksum));
    }
    BootRomResult r;
    if (!accepted) {
        link_.Log("Command not accepted !");
        r = Refused(BootRomStatus::CommandNotAccepted);
    } else if (!CalcChecksum(true)) {
        r = Finish(BootRomStatus::TransferFailed);
    }
    st_.bootRomActivity = kIdle;
    return r;
}

}  // namespace chipwright
