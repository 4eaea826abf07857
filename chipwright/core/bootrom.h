#pragma once

// The boot ROMs of the target chips: connecting, identification, writing the
// flash loader into RAM, the baud-rate information, calling the loader, and
// reading memory. The engine writes its log lines and returns what happened;
// buttons, status bar, automatic mode and result files stay with the window.

#include "chip_id.h"
#include "device_table.h"
#include "link.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace chipwright {

enum class BootRomStatus {
    Ok,
    NoSuchPort,          // "COM-Port does not exist !"
    PortOpenFailed,      // detail: the port's error text
    BadInput,            // detail: what does not fit (UCLK, the packet call address)
    NoReply,             // the start characters were not answered
    Aborted,             // the user aborted before anything failed
    NoFile,              // no loader file named
    FileOpenError,       // loader or dump file
    FileTooLarge,        // loader over 65535 bytes: refused, nothing sent
    CommandNotAccepted,  // a command byte (or packet) was not acknowledged
    TransferFailed,      // a transfer ended with LinkError or an abort
    Timeout,             // read: a byte did not come in time
    NotSupported,        // the packet boot ROM has no such command
};

struct BootRomResult {
    BootRomStatus status = BootRomStatus::Ok;
    bool aborted = false;  // AbortRequested was set when the operation ended
    int linkError = 0;     // LinkError when the operation ended
    std::string detail;
    bool ok() const { return status == BootRomStatus::Ok; }
};

enum class BootRomOp { Connect, WriteFile, WriteByte, Call, Read, GetChecksum, ZxkWrite };
// The result codes an outcome records, in order (the result file keeps the
// first); empty when it records none.
std::vector<int> ResultCodesFor(BootRomOp op, const BootRomResult& result);

struct ChipIdResult {
    enum class Kind { Identifier, Stamp, Unknown, Timeout, Aborted, NotRun };
    Kind kind = Kind::NotRun;
    std::string identifier;   // eight hex digits when one was kept
    std::string designation;  // decoded name or stamp designation
};

struct ConnectRequest {
    int comNumber = 1;
    int attempts = 30;           // AttemptsEdit: n + 1 start characters at most
    int uclk = 4;                // -UCLK
    bool skipHandshake = false;  // -F
    bool speedUp = false;        // -SPEED
};

struct ConnectResult : BootRomResult {
    ChipIdResult chip;
    int startCharactersSent = 0;
    std::optional<BootRomResult> speedUp;  // the -SPEED write, when it ran
};

using ProgressSink = std::function<void(int percent)>;

class BootRomEngine {
public:
    // Per-character wait for the packet boot ROM's acknowledgements.
    static constexpr int kAckWaitMs = 1000;
    // A file block's data acknowledgement: the ROM programs RAM first.
    static constexpr int kBlockAckWaitMs = 5000;
    // Start characters go out this far apart.
    static constexpr int kStartCharacterMs = 50;
    // The checksum after the last byte has left the port (the boot ROM sums
    // as it goes); the generous time the boot ROM was always given.
    static constexpr int kChecksumWaitMs = 18000;
    // The echoes of a K-line, counted from when the last byte of a file has left the port.
    static constexpr int kEchoDrainMs = 5000;
    // Gap allowed between two bytes of a read.
    static constexpr int kReadByteGapMs = 1000;
    // The keep-alive of the one device that needs it.
    static constexpr int kKeepAliveMs = 200;

    explicit BootRomEngine(Link& link);
    ~BootRomEngine();
    BootRomEngine(const BootRomEngine&) = delete;
    BootRomEngine& operator=(const BootRomEngine&) = delete;

    // The device selected in the window (nullptr-row for code 10 or none).
    void SelectDevice(std::optional<int> code);
    const DeviceRow* device() const { return device_; }
    void setProgress(ProgressSink sink) { progress_ = std::move(sink); }
    void setWorkPath(std::string path) { workPath_ = std::move(path); }
    void setShowTimings(bool on) { showTimings_ = on; }
    // Part of Write Byte for devices with bus registers; false when it failed.
    void setBusRegisterWriter(std::function<bool()> writer) { busWriter_ = std::move(writer); }
    // Starts the 200 ms keep-alive timer.
    void StartKeepAlive();

    // ConnectButtonClick without the window: open, reset pulse, start
    // characters, identification, -SPEED.
    ConnectResult Connect(const ConnectRequest& request);
    ChipIdResult GetChipID();
    // A relative file name is taken in the work path.
    BootRomResult WriteFile(const std::string& fileName, uint32_t address);
    // One or two bytes (ParseWriteByteValue) to one address.
    BootRomResult WriteByte(uint32_t address, const std::vector<uint8_t>& value);
    BootRomResult Call(uint32_t address);
    BootRomResult Read(uint32_t address, uint32_t count, const std::string& dumpFileName);
    BootRomResult GetChecksum();

    // Receives the 16-bit checksum and compares it with RunningChecksum.
    bool CalcChecksum(bool report);
    // Byte-command write of up to 4096 bytes; returns -LinkError.
    int BSL_ZXK_WriteQuiet(uint32_t address, const std::vector<uint8_t>& bytes, bool quiet);
    BootRomResult BSL_ZXK_Write(uint32_t address, const std::vector<uint8_t>& bytes);
    // Without flushing the input first and without the checksum step.
    BootRomResult BSL_ZXK_BdSwap(uint32_t address, const std::vector<uint8_t>& bytes);
    // T_WDZP7Timer: true when a keep-alive byte went out.
    bool KeepAliveTick();

    // The internal read of the identification: bytes, or nullopt when it failed.
    std::optional<std::vector<uint8_t>> ReadQuiet(uint32_t address, uint32_t count);

private:
    bool IsPacketRom() const;
    int BlockSize() const;
    bool Handshake(const ConnectRequest& request, int* sent);
    std::optional<std::string> ReadWithRetries(uint32_t address, uint32_t count, bool asText);
    bool SendReadCommand();
    bool ByteCommand(uint8_t command, uint8_t ack);
    std::optional<uint8_t> WaitForByte(int ms);
    bool PacketWrite(uint32_t address, const uint8_t* data, uint16_t size, int dataAckMs);
    BootRomResult WriteFileByteCommand(uint32_t address, const std::vector<uint8_t>& file);
    BootRomResult WriteFilePacket(uint32_t address, const std::vector<uint8_t>& file);
    BootRomResult ReadOneBlock(uint32_t address, uint16_t count, std::ostream& out, uint32_t done,
                               uint32_t total);
    BootRomResult Finish(BootRomStatus failure) const;
    BootRomResult ReportWrite(bool failed);
    std::string Resolve(const std::string& name) const;
    void Progress(uint64_t done, uint64_t total);

    Link& link_;
    LinkState& st_;
    const DeviceRow* device_ = nullptr;
    ProgressSink progress_;
    std::string workPath_;
    bool showTimings_ = false;
    std::function<bool()> busWriter_;
    std::unique_ptr<platform::Timer> keepAlive_;
    int lastPercent_ = -1;
    // The loader image as last written through the packet boot ROM: Call
    // rewrites its byte at the call address.
    std::vector<uint8_t> packetImage_;
    uint32_t packetImageAddress_ = 0;
};

}  // namespace chipwright
