#pragma once

#include <cstdint>
#include <string>

namespace sim {

class ChipSimulator;

// The boot program in the chip's ROM: it gets the bytes the host sends until
// a Call hands the chip to other code.
class BootRom {
public:
    explicit BootRom(ChipSimulator& chip) : chip_(chip) {}
    virtual ~BootRom() = default;

    virtual void receive(uint8_t byte) = 0;
    // The input paused in the middle of a command: the command is dropped.
    // Returns what was dropped, empty when the ROM was idle.
    virtual std::string abandon() = 0;
    // Power-on state; memory is the chip's, not the ROM's.
    virtual void reset() = 0;

protected:
    // Replaces an acknowledgement when commands are to be refused.
    static constexpr uint8_t kWrongAckFlip = 0x40;

    ChipSimulator& chip_;
};

}  // namespace sim
