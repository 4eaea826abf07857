#pragma once

#include "boot_rom.h"

#include <optional>
#include <vector>

namespace sim {

// The packet boot ROM: 18 is answered by 11; every command is a ten-byte
// packet closed by the low byte of the sum of the nine before it, answered by
// 01. A write packet (00, address and count most significant first) is
// followed by the data and their 8-bit sum, answered by 01 again. The call
// packet (C0, eight 00, C0) starts the code at the address last written to.
class PacketBootRom : public BootRom {
public:
    using BootRom::BootRom;

    void receive(uint8_t byte) override;
    std::string abandon() override;
    void reset() override;

private:
    enum class State { Idle, Packet, Data };

    void onIdle(uint8_t byte);
    void finishPacket();
    void finishData();
    void reject(const std::string& why);
    bool acknowledge();

    State state_ = State::Idle;
    std::vector<uint8_t> packet_;
    std::vector<uint8_t> data_;
    uint32_t address_ = 0;
    uint32_t count_ = 0;
    std::optional<uint32_t> lastWrite_;
};

}  // namespace sim
