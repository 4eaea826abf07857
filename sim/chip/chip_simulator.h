#pragma once

#include "boot_rom.h"
#include "chip_devices.h"
#include "chip_memory.h"
#include "chip_options.h"
#include "platform/serial_device.h"
#include "sim/common/line_noise.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class ChipSimulator;

// Code the boot ROM handed the chip to with a Call (the flash loader). It gets
// every byte from the host from then on; the line's echo and the silent
// fault are already applied.
class ChipProgram {
public:
    virtual ~ChipProgram() = default;
    virtual void receive(uint8_t byte) = 0;
};

// Decides what runs at a called address; nullptr when nothing it knows does.
using ChipProgramFactory =
    std::function<std::unique_ptr<ChipProgram>(ChipSimulator& chip, uint32_t address)>;

// A chip of the programmer's device table on a serial line: boot ROM of the
// device's kind, memory, identifier or ROM stamp, fault switches and a log of
// every request.
class ChipSimulator : public platform::SerialDevice {
public:
    // Throws std::invalid_argument for options validateChipOptions() refuses,
    // std::runtime_error when the log file cannot be opened.
    explicit ChipSimulator(const ChipOptions& options);
    ~ChipSimulator() override;

    void receive(uint8_t byte) override;
    void hostOpened() override;
    void hostClosed() override;
    void controlLines(bool rts, bool dtr) override;

    const ChipDevice& device() const { return *device_; }
    const ChipOptions& options() const { return options_; }
    ChipMemory& memory() { return memory_; }
    const ChipMemory& memory() const { return memory_; }
    const ChipFaults& faults() const { return options_.faults; }
    void setFaults(const ChipFaults& faults) { options_.faults = faults; }
    void setEcho(bool on) { options_.echo = on; }

    // Back to the boot ROM waiting for start characters; memory is kept.
    void reset();

    // Rate the boot ROM listens at (after autobaud: the rate it locked on).
    int bootBaud() const;
    // The boot ROM reprogrammed its UART; holds until the next reset.
    void setBootBaud(int baud) { romBaud_ = baud; }
    // Whether a receiver at baud (8 data bits, no parity) understands the
    // host's line as it is set now; *why says what is wrong.
    bool hostLineMatches(int baud, std::string* why) const;

    // Towards the host; noise and the silent fault apply.
    void send(const uint8_t* data, size_t size);
    void send(const std::vector<uint8_t>& bytes) { send(bytes.data(), bytes.size()); }
    void send(uint8_t byte) { send(&byte, 1); }
    void send(const std::string& text);

    // Request log: one readable line per request, also appended to the log file.
    void log(const std::string& line);
    const std::vector<std::string>& requestLog() const { return log_; }
    void clearLog() { log_.clear(); }

    // Called by the boot ROM: the chip leaves the ROM for code at address.
    void call(uint32_t address);
    void setProgramFactory(ChipProgramFactory factory) { factory_ = std::move(factory); }
    const std::vector<uint32_t>& callAddresses() const { return calls_; }
    bool inBootRom() const { return !called_; }
    ChipProgram* program() { return program_.get(); }

    // Keep-alive bytes the idle boot ROM took without logging them.
    void countKeepAlive() { ++keepAlives_; }
    int keepAliveCount() const { return keepAlives_; }

    // The line's clock, for code on the chip; only valid once attached.
    platform::Runtime& runtime() { return line_->runtime(); }

private:
    void transmit(const uint8_t* data, size_t size, bool echo);
    bool romUnderstands(uint8_t byte);

    ChipOptions options_;
    const ChipDevice* device_;
    ChipMemory memory_;
    std::unique_ptr<BootRom> rom_;
    std::unique_ptr<ChipProgram> program_;
    // A program reset from inside its own receive() lives until the next byte.
    std::unique_ptr<ChipProgram> retired_;
    ChipProgramFactory factory_;
    bool called_ = false;
    bool ignoringAfterCall_ = false;
    std::vector<uint32_t> calls_;
    std::optional<int> romBaud_;
    std::optional<int64_t> lastByteUs_;
    std::optional<std::pair<bool, bool>> lines_;
    LineNoise noise_;
    int keepAlives_ = 0;
    std::vector<std::string> log_;
    std::ofstream logFile_;
};

}  // namespace sim
