/*
 * Runs the byte-command and packet boot ROMs over a Link whose shared LinkState (st_) carries
 * connected, echoMode, linkError, abortRequested, runningChecksum and bootRomActivity between the
 * steps. Connect opens the port, pulses reset, runs the start-character handshake, then identifies
 * the chip through GetChipID, which unlocks and reads the identifier through BSL_ZXK_WriteQuiet
 * and ReadQuiet. Every byte-command transfer follows the same order: the announce and command
 * bytes, a header, the data, then CalcChecksum comparing the ROM's two checksum bytes with
 * runningChecksum. Waits poll the port while pumping window messages so an abort can arrive, and
 * bootRomActivity keeps the keep-alive byte out of any running exchange.
 */
#include "bootrom.h"

#include "packets.h"

#include <array>

namespace chipwright {

namespace {

constexpr uint8_t kAnnounce = static_cast<uint8_t>(BootCommand::Announce);
constexpr uint8_t kReadCmd = static_cast<uint8_t>(BootCommand::Read);
constexpr uint8_t kWriteCmd = static_cast<uint8_t>(BootCommand::Write);
// bootRomActivity values: 255 while the link is unusable or busy outside an operation, and 0 when
// idle; only 0 lets KeepAliveTick send.
constexpr int kNotConnected = 255;
constexpr int kIdle = 0;
// Both command bytes unanswered: nothing listens.
constexpr int kBothCommandsFailed = 2;

}  // namespace

// Maps an outcome to its codes in order. For example, a WriteFile that ended TransferFailed with
// aborted set and linkError 1 yields {4, 8}, and the result file keeps 4. An outcome that passes,
// and every Read and GetChecksum, yields an empty list.
std::vector<int> ResultCodesFor(BootRomOp op, const BootRomResult& r) {
    using S = BootRomStatus;
    switch (op) {
        case BootRomOp::Connect:
            if (r.status == S::NoReply) return {6};
            return {};
        case BootRomOp::WriteFile:
            if (r.status == S::FileOpenError || r.status == S::FileTooLarge) return {5};
            if (r.status == S::CommandNotAccepted) return {7};
            if (r.status == S::TransferFailed) {
                std::vector<int> codes;
                if (r.aborted) codes.push_back(4);
                if (r.linkError != 0) codes.push_back(8);
                return codes;
            }
            return {};
        case BootRomOp::WriteByte:
        case BootRomOp::ZxkWrite:
            if (r.status == S::TransferFailed || r.status == S::CommandNotAccepted)
                return {r.linkError != 0 ? 8 : 4};
            return {};
        case BootRomOp::Call:
            if (r.status == S::CommandNotAccepted) return {7};
            return {};
        case BootRomOp::Read:
        case BootRomOp::GetChecksum:
            return {};
    }
    return {};
}

BootRomEngine::BootRomEngine(Link& link) : link_(link), st_(link.mutableState()) {}

BootRomEngine::~BootRomEngine() = default;

void BootRomEngine::SelectDevice(std::optional<int> code) {
    device_ = code ? FindDevice(*code) : nullptr;
}

bool BootRomEngine::IsPacketRom() const {
    return device_ && device_->boot.kind == BootRomKind::Packet;
}

int BootRomEngine::BlockSize() const {
    return device_ ? device_->boot.packetBlockSize : 0;
}

// Reports only changes of whole percent: 50 of 200 gives 25, and a later 51 of 200 (still 25)
// sends nothing. A total of 0 reads as 0 %. Callers set lastPercent_ to -1 first so the opening 0
// % is reported.
void BootRomEngine::Progress(uint64_t done, uint64_t total) {
    const int percent = total == 0 ? 0 : static_cast<int>(done * 100 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    if (progress_) progress_(percent);
}

// ---- connecting ------------------------------------------------------------------------

bool BootRomEngine::Handshake(const ConnectRequest& request, int* sent) {
    // The packet ROM is answered by one character; the byte-command ROM needs
    // kByteCommandAnswersNeeded answer characters, and an unrelated character resets that count.
    const uint8_t start = IsPacketRom() ? kPacketStart : static_cast<uint8_t>(kByteCommandStart);
    int answers = 0;
    // With request.attempts 30 the loop ends after the 31st start character, so at most attempts +
    // 1 go out.
    bool lastAttempt = false;
    // linkError doubles as the "send the next start character" signal here; it is cleared after
    // each send, and a new character goes out only once it reads 1 again.
    st_.linkError = 1;  // the first start character goes out at once
    link_.StopTimer1();
    while (!st_.connected && !st_.abortRequested && !lastAttempt) {
        if (st_.linkError == 1) {
            link_.WriteRaw(&start, 1);
            ++*sent;
            link_.StartTimer1(kStartCharacterMs);
            st_.linkError = 0;
            lastAttempt = *sent > request.attempts;
        }
        if (link_.PollChar()) {
            const uint8_t c = link_.GetChar();
            if (IsPacketRom()) {
                if (c == kPacketStartAnswer) st_.connected = true;
            } else if (c == static_cast<uint8_t>(kByteCommandAnswer)) {
                if (++answers == kByteCommandAnswersNeeded) st_.connected = true;
            } else if (c == start) {
                // An echo of our own character does not reset the answer count, so an echoing line
                // can still connect.
                st_.echoMode = true;  // the line gave the start character back
            } else {
                st_.echoMode = false;
                st_.connected = false;
                answers = 0;
            }
        }
        link_.ProcessMessages();
    }
    // The timer is stopped and leftover answers or echoes flushed so they are not taken for the
    // replies to the first command.
    link_.StopTimer1();
    link_.FlushInput();
    return st_.connected;
}

ConnectResult BootRomEngine::Connect(const ConnectRequest& request) {
    ConnectResult result;
    // Marked not connected until the handshake succeeds, so the keep-alive stays silent
    // throughout.
    st_.bootRomActivity = kNotConnected;
    st_.abortRequested = false;
    // Without a selected device the rate is uclk * 9600 / 4: the default uclk 4 gives 9600, and
    // uclk 0 gives 0, which is refused as BadInput before any port opens.
    const int rate = device_ ? BootRomRate(*device_, request.uclk) : request.uclk * 9600 / 4;
    if (rate <= 0) {
        result.status = BootRomStatus::BadInput;
        result.detail = "UCLK " + std::to_string(request.uclk) + " gives no usable boot-ROM rate !";
        return result;
    }
    const OpenResult open = link_.OpenLink(request.comNumber, rate);
    if (!open.ok()) {
        result.status = open.error == OpenError::NoSuchPort ? BootRomStatus::NoSuchPort
                                                            : BootRomStatus::PortOpenFailed;
        result.detail = open.errorText;
        return result;
    }

    // Reset pulse while ONLINE holds the chip in its programming mode.
    link_.SetResetLine(true);
    link_.SetOnlineLine(true);
    link_.Wait10ms();
    link_.SetResetLine(false);

    link_.Log("Sending start characters...");
    st_.connected = false;
    st_.echoMode = false;
    st_.abortRequested = false;
    // -F takes the chip as connected without sending a single start character.
    if (request.skipHandshake) {
        st_.connected = true;
    } else {
        Handshake(request, &result.startCharactersSent);
    }
    // echoMode stays as the handshake left it and tells WriteFileByteCommand to count echoes
    // later.
    if (st_.echoMode) link_.Log("K-line detected !");

    if (!st_.connected) {
        st_.bootRomActivity = kNotConnected;
        result.aborted = st_.abortRequested;
        result.status = result.aborted ? BootRomStatus::Aborted : BootRomStatus::NoReply;
        link_.Log(result.aborted ? "aborted" : "There was no reply !");
        return result;
    }
    st_.bootRomActivity = kIdle;
    link_.Log("Connection OK.");
    // Only the byte-command ROM is identified; a packet ROM returns with chip.kind left at NotRun.
    if (!IsPacketRom()) {
        link_.Log("Reading ChipID...");
        result.chip = GetChipID();
    }
    if (request.speedUp) {
        // The speed-up write runs at the old rate, then the port switches to kSpeedUpRate whatever
        // the write returned; its outcome stays in result.speedUp.
        st_.bootRomActivity = kNotConnected;
        result.speedUp = BSL_ZXK_Write(kSpeedUpAddress, {kSpeedUpBytes[0], kSpeedUpBytes[1]});
        link_.SetRate(kSpeedUpRate);
        st_.bootRomActivity = kIdle;
    }
    // Taken after the speed-up, so a failed speed-up write shows here too.
    result.linkError = st_.linkError;
    return result;
}

// ---- identification --------------------------------------------------------------------

bool BootRomEngine::ByteCommand(uint8_t command, uint8_t ack) {
    return link_.SendCommandByte(command, ack);
}

std::optional<std::vector<uint8_t>> BootRomEngine::ReadQuiet(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes;
    for (const ReadBlock& block : SplitReadBlocks(address, count)) {
        link_.FlushInput();
        st_.linkError = 0;
        // linkError counts failed command bytes: 2 means nothing answered at all and ends the read
        // at once, and so stops ReadWithRetries retrying.
        if (!ByteCommand(kAnnounce, CommandAck(BootCommand::Announce))) ++st_.linkError;
        if (!ByteCommand(kReadCmd, CommandAck(BootCommand::Read))) ++st_.linkError;
        if (st_.linkError == kBothCommandsFailed) return std::nullopt;
        for (uint8_t b : ReadWriteHeader(block.address, block.count))
            if (!link_.SendByte(b)) ++st_.linkError;
        st_.runningChecksum = 0;
        // With one failed command byte linkError is 1: the header still goes out, but no wait
        // starts, no byte is read and the block returns nullopt.
        if (st_.linkError == 0 && !link_.WaitUntilSent()) st_.linkError = 1;
        // One gap for the whole block, unlike ReadOneBlock, which restarts it after each byte.
        if (st_.linkError == 0) link_.RestartTimer1(kReadByteGapMs);  // once for the whole block
        size_t got = 0;
        while (got < block.count && st_.linkError == 0 && !st_.abortRequested) {
            if (link_.PollChar()) {
                bytes.push_back(link_.GetChar());
                st_.runningChecksum = AddToChecksum(st_.runningChecksum, &bytes.back(), 1);
                ++got;
            } else {
                link_.ProcessMessages();
            }
        }
        link_.StopTimer1();
        if (st_.abortRequested || st_.linkError != 0) return std::nullopt;
        // Quiet comparison: a mismatch gives nullopt without log lines, and the next attempt
        // starts from scratch.
        if (!CalcChecksum(false)) return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> BootRomEngine::ReadWithRetries(uint32_t address, uint32_t count,
                                                          bool asText) {
    for (int attempt = 0; attempt < kIdentificationAttempts; ++attempt) {
        if (attempt > 0) {
            // Keep the window (and its Abort button) alive between the attempts.
            const int64_t until = link_.runtime().nowMs() + kIdentificationRetryMs;
            while (link_.runtime().nowMs() < until && !st_.abortRequested) link_.ProcessMessages();
            if (st_.abortRequested) break;
        }
        const auto bytes = ReadQuiet(address, count);
        if (bytes) {
            // asText returns the raw bytes, as the stamp reads need; otherwise IdentifierText
            // turns them into the identifier string.
            if (asText) return std::string(bytes->begin(), bytes->end());
            return IdentifierText(bytes->data(), bytes->size());
        }
        // Retrying is pointless once both command bytes went unanswered or the user aborted.
        if (st_.linkError == kBothCommandsFailed || st_.abortRequested) break;
    }
    return std::nullopt;
}

ChipIdResult BootRomEngine::GetChipID() {
    ChipIdResult result;
    st_.bootRomActivity = kNotConnected;
    // The unlock write runs quietly; its linkError decides whether the identifier is read at all.
    BSL_ZXK_WriteQuiet(kIdentifierAddress, {kIdentifierUnlockByte}, true);
    std::optional<std::string> id;
    if (st_.linkError != kBothCommandsFailed)
        id = ReadWithRetries(kIdentifierAddress, kIdentifierLength, false);
    if (st_.linkError == kBothCommandsFailed) {
        link_.Log("Timeout: unable to read rom version!");
        result.kind = ChipIdResult::Kind::Timeout;
    } else if (id && IsUsableIdentifier(*id)) {
        // The identifier is read as hex digits, so a usable identifier must pass
        // IsUsableIdentifier before stoul sees it.
        const auto value = static_cast<uint32_t>(std::stoul(*id, nullptr, 16));
        result.kind = ChipIdResult::Kind::Identifier;
        result.identifier = *id;
        result.designation = DecodeIdentifier(value);
        link_.Log(IdentifierLogLine(*id));
    } else if (st_.abortRequested) {
        result.kind = ChipIdResult::Kind::Aborted;
    } else {
        // Fallback when no identifier is usable: three stamp reads, stopped early by an abort, and
        // a read that failed stays nullopt for EvaluateRomStamps.
        std::array<std::optional<std::string>, 3> reads;
        for (size_t i = 0; i < reads.size() && !st_.abortRequested; ++i)
            reads[i] = ReadWithRetries(StampLocations()[i].address, kStampLength, true);
        const StampResult stamps = EvaluateRomStamps(reads);
        for (const std::string& line : stamps.logLines) link_.Log(line);
        result.kind = stamps.found ? ChipIdResult::Kind::Stamp : ChipIdResult::Kind::Unknown;
        if (stamps.designation) result.designation = *stamps.designation;
    }
    // Identification always ends idle, whichever of the five outcomes was reached.
    st_.bootRomActivity = kIdle;
    return result;
}

// ---- checksum and the byte-command writes ---------------------------------------------

std::optional<uint8_t> BootRomEngine::WaitForByte(int ms) {
    // The answer follows the last byte sent: its time runs from when that has left.
    if (!link_.WaitUntilSent()) {
        st_.linkError = 1;
        return std::nullopt;
    }
    st_.linkError = 0;
    link_.RestartTimer1(ms);
    std::optional<uint8_t> got;
    // Ends when a byte comes, when linkError becomes nonzero during the wait, or on an abort; each
    // of the last two leaves nullopt and linkError 1.
    while (!got && st_.linkError == 0 && !st_.abortRequested) {
        if (link_.PollChar())
            got = link_.GetChar();
        else
            link_.ProcessMessages();
    }
    link_.StopTimer1();
    if (!got) st_.linkError = 1;
    return got;
}

bool BootRomEngine::CalcChecksum(bool report) {
    // An abort raised before the checksum is reported without waiting the up to 18 s per byte.
    if (st_.abortRequested) {
        link_.Log("user ABORT!");
        st_.linkError = 1;
        return false;
    }
    std::array<uint8_t, 2> c{};
    // The two checksum bytes each get their own kChecksumWaitMs wait, so a silent ROM costs at
    // most twice that.
    for (uint8_t& ch : c) {
        const auto got = WaitForByte(kChecksumWaitMs);
        if (!got) {
            if (st_.abortRequested)
                link_.Log("user ABORT!");
            else if (report)
                link_.Log("ERROR : Time-out !");
            return false;
        }
        ch = *got;
    }
    const ChecksumResult check = EvaluateChecksum(c[0], c[1], st_.runningChecksum);
    if (report)
        for (const std::string& line : check.logLines) link_.Log(line);
    // linkError ends 0 on a match and 1 otherwise, so the callers read the comparison back from
    // linkError.
    st_.linkError = check.match ? 0 : 1;
    return check.match;
}

// Returns 0 on success, -1 for one failure or a mismatched checksum, and -2 when neither command
// byte was acknowledged.
int BootRomEngine::BSL_ZXK_WriteQuiet(uint32_t address, const std::vector<uint8_t>& bytes,
                                      bool quiet) {
    link_.FlushInput();
    st_.linkError = 0;
    const auto frame = BuildZxkWrite(address, bytes);
    if (!frame) {
        st_.linkError = 1;  // more than the boot ROM takes in one write
        return -st_.linkError;
    }
    if (!ByteCommand(kAnnounce, CommandAck(BootCommand::Announce))) ++st_.linkError;
    if (!ByteCommand(kWriteCmd, CommandAck(BootCommand::Write))) ++st_.linkError;
    if (st_.linkError == 0) {
        // The frame bytes are sent without checking each send; the checksum step catches a frame
        // that did not arrive.
        for (uint8_t b : frame->bytes) link_.SendByte(b);
        // The frame's own checksum seeds runningChecksum, so CalcChecksum compares the ROM's sum
        // against it.
        st_.runningChecksum = frame->checksum;
        CalcChecksum(!quiet);
    }
    return -st_.linkError;
}

BootRomResult BootRomEngine::ReportWrite(bool failed) {
    BootRomResult r;
    r.aborted = st_.abortRequested;
    r.linkError = st_.linkError;
    // An abort counts as a failure even when the write itself passed.
    if (failed || r.aborted) {
        link_.Log("\"write byte\" aborted - reset MCU and retry !");
        r.status = BootRomStatus::TransferFailed;
    } else {
        link_.Log("write byte finished.");
    }
    return r;
}

BootRomResult BootRomEngine::BSL_ZXK_Write(uint32_t address, const std::vector<uint8_t>& bytes) {
    return ReportWrite(BSL_ZXK_WriteQuiet(address, bytes, false) != 0);
}

BootRomResult BootRomEngine::BSL_ZXK_BdSwap(uint32_t address, const std::vector<uint8_t>& bytes) {
    // Unlike BSL_ZXK_WriteQuiet, no flush and no checksum: only an unacknowledged command byte or
    // an oversized frame makes this fail.
    st_.linkError = 0;
    const auto frame = BuildZxkWrite(address, bytes);
    if (!frame) return ReportWrite(true);
    if (!ByteCommand(kAnnounce, CommandAck(BootCommand::Announce))) ++st_.linkError;
    if (!ByteCommand(kWriteCmd, CommandAck(BootCommand::Write))) ++st_.linkError;
    if (st_.linkError == 0) {
        for (uint8_t b : frame->bytes) link_.SendByte(b);
        st_.runningChecksum = frame->checksum;
    }
    return ReportWrite(st_.linkError != 0);
}

// ---- keep-alive ------------------------------------------------------------------------

void BootRomEngine::StartKeepAlive() {
    // The timer is created once and reused; later calls only restart it.
    if (!keepAlive_) {
        keepAlive_ = link_.runtime().createTimer(kKeepAliveMs, false);
        keepAlive_->onTimer = [this] { KeepAliveTick(); };
    }
    keepAlive_->start();
}

bool BootRomEngine::KeepAliveTick() {
    if (!device_ || !device_->boot.keepAlive) return false;
    // Both the shared state and the port itself must report open, and only an idle engine sends,
    // so the 0x00 byte never lands inside a transfer.
    if (!st_.portOpen || !link_.port().isOpen() || st_.bootRomActivity != kIdle) return false;
    link_.SendByte(0x00);
    return true;
}

}  // namespace chipwright
