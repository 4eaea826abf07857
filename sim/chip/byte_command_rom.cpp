/*
 * Plays the byte-command boot ROM as a state machine fed one host byte at a time: receive
 * dispatches on state_ to a handler for Idle, Announced, Header or Data. The announce byte enables
 * one command byte, header bytes collect in header_, and finishHeader then calls, answers a read,
 * or starts a write. Replies, log lines, memory and the baud rate all go through the
 * ChipSimulator, and lastChecksum_ keeps the last read or write sum for the checksum command.
 */
#include "byte_command_rom.h"

#include "chip_simulator.h"
#include "hex_text.h"

namespace sim {

namespace {

constexpr uint8_t kStart = 'V';
// Three "F" in a row make the host count the chip as connected.
const std::string kStartAnswer = "FFF";
constexpr uint8_t kKeepAlive = 0x00;

constexpr uint8_t kAnnounce = 0x01;
constexpr uint8_t kAnnounceAck = 0xF1;
constexpr uint8_t kRead = 0x02;
constexpr uint8_t kWrite = 0x03;
constexpr uint8_t kCall = 0x04;
constexpr uint8_t kChecksum = 0x05;
// A command's acknowledgement is the command byte with this bit set, so 02 (read) is answered 82
// and 05 (checksum) is answered 85.
constexpr uint8_t kCommandAckBit = 0x80;

// The UART's divider register, high byte first: the rate is the chip clock / 16
// / (divider + 1). The programmer's speed-up writes 000C here for 38400 baud.
constexpr uint32_t kBaudDivider = 0x000088;
// Baud at divider 0 per unit of the programmer's UClk (4 = an 8 MHz chip clock).
constexpr int kBaudPerUclk = 125000;

// Address bytes, then for read and write the two count bytes.
size_t headerSize(uint8_t command) {
    return command == kCall ? 4 : 6;
}

}  // namespace

const char* ByteCommandBootRom::commandName(uint8_t command) {
    switch (command) {
        case kRead:
            return "read";
        case kWrite:
            return "write";
        case kCall:
            return "call";
        default:
            return "command";
    }
}

void ByteCommandBootRom::reset() {
    state_ = State::Idle;
    header_.clear();
    lastChecksum_ = 0;
}

std::string ByteCommandBootRom::abandon() {
    if (state_ == State::Idle) return {};
    const std::string what = state_ == State::Announced ? "announce" : commandName(command_);
    state_ = State::Idle;
    header_.clear();
    return what + " command";
}

void ByteCommandBootRom::receive(uint8_t byte) {
    switch (state_) {
        case State::Idle:
            onIdle(byte);
            break;
        case State::Announced:
            onAnnounced(byte);
            break;
        case State::Header:
            onHeader(byte);
            break;
        case State::Data:
            onData(byte);
            break;
    }
}

// With the wrong-ack fault the reply is the acknowledgement XOR 40 (F1 goes out as B1) and the ROM
// drops to Idle; the false return tells callers not to move to their next state.
bool ByteCommandBootRom::acknowledge(uint8_t ack) {
    if (chip_.faults().wrongAck) {
        chip_.send(static_cast<uint8_t>(ack ^ kWrongAckFlip));
        chip_.log("refused " + hexText(ack ^ kWrongAckFlip, 2) + " instead of " + hexText(ack, 2) +
                  " (wrong-ack fault)");
        state_ = State::Idle;
        return false;
    }
    chip_.send(ack);
    return true;
}

void ByteCommandBootRom::onIdle(uint8_t byte) {
    if (byte == kStart) {
        if (chip_.faults().noPrompt) {
            chip_.log("start character V left unanswered (no-prompt fault)");
            return;
        }
        chip_.send(kStartAnswer);
        chip_.log("start character V answered " + kStartAnswer);
    } else if (byte == kAnnounce) {
        if (acknowledge(kAnnounceAck)) state_ = State::Announced;
    } else if (byte == kKeepAlive && chip_.device().keepAlive) {
        chip_.countKeepAlive();
    } else {
        chip_.log("ignored " + hexText(byte, 2) + " while idle");
    }
}

void ByteCommandBootRom::onAnnounced(uint8_t byte) {
    if (byte == kAnnounce) {
        acknowledge(kAnnounceAck);  // announced again: stays announced
        return;
    }
    // Only 02..05 are commands. Anything else, including a start character V, drops back to Idle
    // without an acknowledgement, so the host must announce again.
    if (byte < kRead || byte > kChecksum) {
        chip_.log("unknown command " + hexText(byte, 2) + " after announce");
        state_ = State::Idle;
        return;
    }
    if (!acknowledge(byte | kCommandAckBit)) return;
    command_ = byte;
    if (byte == kChecksum) {
        // Idle is set before the sum goes out. The checksum command has no header and repeats
        // lastChecksum_ without recomputing it, which gives 0000 after a reset.
        state_ = State::Idle;
        sendChecksum(lastChecksum_);
        chip_.log("checksum of the last transfer: " + hexText(lastChecksum_, 4));
        return;
    }
    header_.clear();
    state_ = State::Header;
}

void ByteCommandBootRom::onHeader(uint8_t byte) {
    header_.push_back(byte);
    if (header_.size() == headerSize(command_)) finishHeader();
}

void ByteCommandBootRom::finishHeader() {
    // Both fields are least significant byte first: header 00 00 03 00 10 00 gives address
    // 00030000 and count 16.
    address_ = uint32_t(header_[0]) | uint32_t(header_[1]) << 8 | uint32_t(header_[2]) << 16 |
               uint32_t(header_[3]) << 24;
    // The ROM is Idle before the command acts, so a call, a read or a zero-length write leaves it
    // ready for the next announce.
    state_ = State::Idle;
    if (command_ == kCall) {
        chip_.log("call " + hexText(address_, 8));
        chip_.call(address_);
        return;
    }
    count_ = uint32_t(header_[4]) | uint32_t(header_[5]) << 8;
    if (command_ == kRead) {
        answerRead();
        return;
    }
    received_ = 0;
    notStored_ = 0;
    dividerSeen_ = 0;
    sum_ = 0;
    // A zero count answers at once with checksum 0000, because no data byte will arrive to reach
    // finishWrite through onData.
    if (count_ == 0)
        finishWrite();
    else
        state_ = State::Data;
}

void ByteCommandBootRom::answerRead() {
    const std::vector<uint8_t> data = chip_.memory().read(address_, count_);
    uint16_t sum = 0;
    for (uint8_t b : data) sum = static_cast<uint16_t>(sum + b);
    chip_.send(data);
    sendChecksum(sum);
    lastChecksum_ = sum;
    chip_.log("read " + hexText(address_, 8) + ", " + countText(count_, "byte") + ", checksum " +
              hexText(sum, 4));
}

void ByteCommandBootRom::onData(uint8_t byte) {
    const uint32_t at = address_ + received_;
    // Unsigned subtraction wraps addresses below the divider to huge values, so only 00000088
    // (index 0, high byte) and 00000089 (index 1, low byte) take this branch. Those bytes go to
    // divider_ instead of memory but still count in the checksum.
    if (at - kBaudDivider < 2) {
        divider_[at - kBaudDivider] = byte;
        dividerSeen_ |= 1 << (at - kBaudDivider);
    } else if (!chip_.memory().store(at, byte)) {
        ++notStored_;
    }
    sum_ = static_cast<uint16_t>(sum_ + byte);
    if (++received_ == count_) finishWrite();
}

void ByteCommandBootRom::finishWrite() {
    state_ = State::Idle;
    sendChecksum(sum_);
    lastChecksum_ = sum_;
    std::string line = "write " + hexText(address_, 8) + ", " + countText(count_, "byte") +
                       ", checksum " + hexText(sum_, 4);
    if (notStored_ > 0) line += ", " + countText(notStored_, "byte") + " outside RAM not stored";
    chip_.log(line);
    // Only a write that covered both divider bytes changes the rate, because dividerSeen_ is
    // cleared at every write header. With uclk 4 and divider 000C the rate is 500000 / 13 = 38461
    // baud.
    if (dividerSeen_ == 3) {
        // The checksum went out at the old rate; everything after it uses the new one.
        const int divider = divider_[0] << 8 | divider_[1];
        chip_.setBootBaud(chip_.options().uclk * kBaudPerUclk / (divider + 1));
        chip_.log("UART divider " + hexText(divider, 4) + ": boot ROM now at " +
                  std::to_string(chip_.bootBaud()) + " baud");
    }
}

void ByteCommandBootRom::sendChecksum(uint16_t sum) {
    // Low byte first: a sum of 01FE goes out as FE 01.
    chip_.send(std::vector<uint8_t>{uint8_t(sum & 0xFF), uint8_t(sum >> 8)});
}

}  // namespace sim
