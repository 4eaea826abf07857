#pragma once

#include "boot_rom.h"

#include <vector>

namespace sim {

// The byte-command boot ROM: "V" is answered by "FFF"; every command is the
// announce byte 01 (answered F1) and a command byte answered by itself | 80.
// Addresses and counts follow least significant byte first; reads and writes
// end with the 16-bit sum of their data bytes, low byte first.
class ByteCommandBootRom : public BootRom {
public:
    using BootRom::BootRom;

    void receive(uint8_t byte) override;
    std::string abandon() override;
    void reset() override;

    uint16_t lastChecksum() const { return lastChecksum_; }

private:
    enum class State { Idle, Announced, Header, Data };

    void onIdle(uint8_t byte);
    void onAnnounced(uint8_t byte);
    void onHeader(uint8_t byte);
    void onData(uint8_t byte);
    bool acknowledge(uint8_t ack);
    void finishHeader();
    void answerRead();
    void finishWrite();
    void sendChecksum(uint16_t sum);
    static const char* commandName(uint8_t command);

    State state_ = State::Idle;
    uint8_t command_ = 0;
    std::vector<uint8_t> header_;
    uint32_t address_ = 0;
    uint32_t count_ = 0;
    uint32_t received_ = 0;
    uint32_t notStored_ = 0;
    uint16_t sum_ = 0;
    uint16_t lastChecksum_ = 0;
    uint8_t divider_[2] = {0, 0};
    int dividerSeen_ = 0;  // bit 0: high byte written, bit 1: low byte
};

}  // namespace sim
