/*
 * Runs the packet boot ROM one received byte at a time. receive routes each byte by state: Idle
 * takes the start character and packet type bytes, Packet collects ten bytes, and Data collects
 * count_ data bytes plus their sum. finishPacket and finishData check sums and answer through
 * acknowledge or reject. Every path ends in Idle except an acknowledged write packet, which moves
 * to Data. lastWrite_ keeps the address of the last accepted write for the call packet; reset
 * clears it, abandon keeps it.
 */
#include "packet_rom.h"

#include "chip_simulator.h"
#include "hex_text.h"

namespace sim {

namespace {

constexpr uint8_t kStart = 0x18;
constexpr uint8_t kStartAnswer = 0x11;
constexpr uint8_t kWritePacket = 0x00;
constexpr uint8_t kCallPacket = 0xC0;
constexpr uint8_t kAck = 0x01;
// Any answer but 01 fails the host's step; this one says "refused".
constexpr uint8_t kReject = 0xFF;
// The ten bytes include the type byte and the closing checksum.
constexpr size_t kPacketSize = 10;
// The count field has 32 bits, the ROM's buffer handling 16.
constexpr uint32_t kMaxData = 0xFFFF;

// Sums the first count bytes modulo 256: C0 plus eight 00 gives C0, which is why a call packet
// closes with C0.
uint8_t sum8(const std::vector<uint8_t>& bytes, size_t count) {
    uint8_t s = 0;
    for (size_t i = 0; i < count; ++i) s = static_cast<uint8_t>(s + bytes[i]);
    return s;
}

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

}  // namespace

void PacketBootRom::reset() {
    state_ = State::Idle;
    packet_.clear();
    data_.clear();
    lastWrite_.reset();
}

// Drops a partly received packet or data block and names it for the caller's log. lastWrite_
// survives, so a call can still follow. Returns an empty string when idle.
std::string PacketBootRom::abandon() {
    if (state_ == State::Idle) return {};
    std::string what = state_ == State::Packet ? "packet" : "packet data";
    state_ = State::Idle;
    packet_.clear();
    data_.clear();
    return what;
}

void PacketBootRom::receive(uint8_t byte) {
    switch (state_) {
        case State::Idle:
            onIdle(byte);
            break;
        case State::Packet:
            packet_.push_back(byte);
            if (packet_.size() == kPacketSize) finishPacket();
            break;
        case State::Data:
            data_.push_back(byte);
            // count_ data bytes plus one sum byte. With count 0 only the sum byte comes, and it
            // must be 00.
            if (data_.size() == count_ + 1) finishData();  // data and their sum
            break;
    }
}

void PacketBootRom::onIdle(uint8_t byte) {
    if (byte == kStart) {
        // Under this fault the ROM stays Idle and sends nothing back.
        if (chip_.faults().noPrompt) {
            chip_.log("start character 18 left unanswered (no-prompt fault)");
            return;
        }
        chip_.send(kStartAnswer);
        chip_.log("start character 18 answered 11");
    } else if (byte == kWritePacket || byte == kCallPacket) {
        // The type byte becomes the first of the ten; nine more complete the packet.
        packet_.assign(1, byte);
        state_ = State::Packet;
    } else {
        chip_.log("ignored " + hexText(byte, 2) + " while idle");
    }
}

void PacketBootRom::reject(const std::string& why) {
    chip_.send(kReject);
    chip_.log("packet refused: " + why);
    state_ = State::Idle;
}

// Under the wrong-ack fault the byte sent differs from 01 and the ROM returns to Idle. Data the
// host then sends for a write is read as idle bytes.
bool PacketBootRom::acknowledge() {
    if (chip_.faults().wrongAck) {
        chip_.send(static_cast<uint8_t>(kAck ^ kWrongAckFlip));
        chip_.log("refused " + hexText(kAck ^ kWrongAckFlip, 2) +
                  " instead of 01 (wrong-ack fault)");
        state_ = State::Idle;
        return false;
    }
    chip_.send(kAck);
    return true;
}

void PacketBootRom::finishPacket() {
    // Set first, so that reject and the call path leave the ROM idle. Only an acknowledged write
    // packet changes it to Data.
    state_ = State::Idle;
    const uint8_t expected = sum8(packet_, kPacketSize - 1);
    if (packet_[9] != expected) {
        reject("checksum " + hexText(packet_[9], 2) + ", expected " + hexText(expected, 2));
        return;
    }
    if (packet_[0] == kCallPacket) {
        if (bigEndian(packet_, 1) != 0 || bigEndian(packet_, 5) != 0)
            return reject("call packet with non-zero fields");
        // The call target comes only from a write, so a call before any write is refused.
        if (!lastWrite_) return reject("call without a write before it");
        if (!acknowledge()) return;
        chip_.log("packet call " + hexText(*lastWrite_, 8));
        // The host gets 01 before the loaded code starts.
        chip_.call(*lastWrite_);
        return;
    }
    address_ = bigEndian(packet_, 1);
    count_ = bigEndian(packet_, 5);
    // An oversized count is refused before any acknowledgement, so no data phase starts.
    if (count_ > kMaxData) return reject("count " + std::to_string(count_) + " too large");
    if (!acknowledge()) return;
    data_.clear();
    state_ = State::Data;
}

void PacketBootRom::finishData() {
    state_ = State::Idle;
    // The sum covers only the data, not the trailing sum byte itself.
    const uint8_t expected = sum8(data_, count_);
    if (data_.back() != expected) {
        reject("data sum " + hexText(data_.back(), 2) + ", expected " + hexText(expected, 2) +
               " for " + hexText(address_, 8));
        return;
    }
    if (!acknowledge()) return;
    uint32_t notStored = 0;
    // Bytes outside RAM are counted, not refused: the write is still acknowledged and recorded in
    // lastWrite_.
    for (uint32_t i = 0; i < count_; ++i)
        if (!chip_.memory().store(address_ + i, data_[i])) ++notStored;
    lastWrite_ = address_;
    std::string line = "packet write " + hexText(address_, 8) + ", " + countText(count_, "byte");
    if (notStored > 0) line += ", " + countText(notStored, "byte") + " outside RAM not stored";
    chip_.log(line);
}

}  // namespace sim
