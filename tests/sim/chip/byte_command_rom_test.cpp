/*
 * Drives a simulated chip's boot ROM through ChipLink, whose exchange sends the host's bytes and
 * returns what came back, and checks each answer byte for byte together with lines in the chip's
 * log. Requests are built with writeRequest, readRequest, callRequest and cat, and checksums with
 * checksumBytes, two bytes with the low byte first. The cases cover the start-character handshake,
 * identifier and stamp reads, writes and read-backs, the checksum command, the call command,
 * unknown and half-sent commands, keep-alive bytes, injected faults, and the move to a new rate
 * after the UART divider is written.
 */
#include "chip_test_link.h"

#include <gtest/gtest.h>

using namespace chiptest;

namespace {

// Address the identifier exchange writes FF to and then reads four bytes from.
constexpr uint32_t kId = 0x0000BFF4;

// What the host sees for "write FF to 0000BFF4, then read 4 bytes there": the
// write's acknowledgements and checksum, then the read's.
Bytes identifierExchange(ChipLink& link) {
    // The write and the read go out as one block, so the reply is both answers back to back.
    return link.exchange(cat({writeRequest(kId, {0xFF}), readRequest(kId, 4)}));
}

Bytes identifierReply(const Bytes& id) {
    // FF 00 is the checksum of the single byte FF written first, low byte first; the read then
    // returns the four identifier bytes and their checksum.
    return cat({{0xF1, 0x83, 0xFF, 0x00}, {0xF1, 0x82}, id, checksumBytes(id)});
}

}  // namespace

TEST(ByteCommandRom, EveryStartCharacterIsAnsweredByThreeF) {
    ChipLink link(device(8));
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));
    EXPECT_EQ(link.exchange(bytesOf("VV")), bytesOf("FFFFFF"));
    EXPECT_TRUE(link.logHas("start character V answered FFF"));
}

TEST(ByteCommandRom, IdentifierIsTheDevicesOwnOrTheGivenOne) {
    {
        ChipLink link(device(0));
        // With no identifier in the options the chip answers with its own.
        EXPECT_EQ(identifierExchange(link), identifierReply({0x02, 0x04, 0x03, 0x01}));
    }
    sim::ChipOptions o = device(8);
    o.identifier = 0x43000024;
    ChipLink link(o);
    EXPECT_EQ(identifierExchange(link), identifierReply({0x43, 0x00, 0x00, 0x24}));
    // 43 + 00 + 00 + 24 is 0067, the checksum the log reports.
    EXPECT_TRUE(link.logHas("read 0000BFF4, 4 bytes, checksum 0067"));
}

TEST(ByteCommandRom, StampChipReadsFFAtTheIdentifierAndShowsItsStamp) {
    sim::ChipOptions o = device(3);
    o.stamp = "ROM VERSION V1.8 E";
    ChipLink link(o);
    // A chip with a stamp reads all FF at the identifier address instead of an identifier.
    EXPECT_EQ(identifierExchange(link), identifierReply({0xFF, 0xFF, 0xFF, 0xFF}));
    // The programmer's fall-back reads: FF500 (flash of this chip, erased), then 50500.
    const Bytes erased(18, 0xFF);
    EXPECT_EQ(link.exchange(readRequest(0x0FF500, 18)),
              cat({{0xF1, 0x82}, erased, checksumBytes(erased)}));
    const Bytes stamp = bytesOf("ROM VERSION V1.8 E");
    EXPECT_EQ(link.exchange(readRequest(0x050500, 18)),
              cat({{0xF1, 0x82}, stamp, checksumBytes(stamp)}));
}

TEST(ByteCommandRom, StampAtAGivenAddress) {
    sim::ChipOptions o = device(9);
    o.stamp = "ROM VERSION V3.7 W";
    o.stampAddress = 0x044500;  // inside RAM on this chip: the ROM hides it
    ChipLink link(o);
    const Bytes stamp = bytesOf("ROM VERSION V3.7 W");
    EXPECT_EQ(link.exchange(readRequest(0x044500, 18)),
              cat({{0xF1, 0x82}, stamp, checksumBytes(stamp)}));
    EXPECT_EQ(link.exchange(writeRequest(0x044500, {0x00})), (Bytes{0xF1, 0x83, 0x00, 0x00}));
    // The write of 00 is acknowledged with its checksum 0000, yet memory still holds 'R', the
    // stamp's first character.
    EXPECT_EQ(link.chip->memory().read(0x044500), 'R');
}

TEST(ByteCommandRom, WriteThenReadBackAndGetChecksum) {
    ChipLink link(device(8));
    Bytes data;
    // 300 bytes, each i * 7 + 3 cut to a byte, so the data is not one repeated value.
    for (int i = 0; i < 300; ++i) data.push_back(static_cast<uint8_t>(i * 7 + 3));
    EXPECT_EQ(link.exchange(writeRequest(0x040000, data), 1000),
              cat({{0xF1, 0x83}, checksumBytes(data)}));
    EXPECT_EQ(link.exchange(readRequest(0x040000, 300), 1000),
              cat({{0xF1, 0x82}, data, checksumBytes(data)}));
    // 0x04012B is 0x040000 + 299, where the last byte written must be.
    EXPECT_EQ(link.chip->memory().read(0x04012B), data[299]);
    // Command 05 after the announce returns the checksum of the last transfer, here the 300-byte
    // read.
    EXPECT_EQ(link.exchange({0x01, 0x05}), cat({{0xF1, 0x85}, checksumBytes(data)}));
    EXPECT_TRUE(link.logHas("write 00040000, 300 bytes, checksum " + sim::hexText(sum16(data), 4)));
}

TEST(ByteCommandRom, ChecksumCoversTheLastTransferOnly) {
    ChipLink link(device(8));
    EXPECT_EQ(link.exchange({0x01, 0x05}), (Bytes{0xF1, 0x85, 0x00, 0x00}));
    link.exchange(writeRequest(0x040000, {0x80, 0x90}));
    // 80 + 90 is 0110, sent as 10 01; after a one-byte read of 80 the checksum is 80 00.
    EXPECT_EQ(link.exchange({0x01, 0x05}), (Bytes{0xF1, 0x85, 0x10, 0x01}));
    link.exchange(readRequest(0x040000, 1));
    EXPECT_EQ(link.exchange({0x01, 0x05}), (Bytes{0xF1, 0x85, 0x80, 0x00}));
}

TEST(ByteCommandRom, WritesOutsideRamAreAcknowledgedButNotStored) {
    ChipLink link(device(8));
    const Bytes data{0x00, 0x11, 0x22};
    // 0C0000 is flash on ZX-K3: the boot ROM cannot program it.
    EXPECT_EQ(link.exchange(writeRequest(0x0C0000, data)),
              cat({{0xF1, 0x83}, checksumBytes(data)}));
    // The flash byte keeps its erased value FF.
    EXPECT_EQ(link.chip->memory().read(0x0C0000), 0xFF);
    EXPECT_TRUE(link.logHas("3 bytes outside RAM not stored"));
}

TEST(ByteCommandRom, EmptyTransfersAnswerAZeroChecksum) {
    ChipLink link(device(8));
    EXPECT_EQ(link.exchange(readRequest(0x040000, 0)), (Bytes{0xF1, 0x82, 0x00, 0x00}));
    EXPECT_EQ(link.exchange(writeRequest(0x040000, {})), (Bytes{0xF1, 0x83, 0x00, 0x00}));
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));  // back to idle
}

TEST(ByteCommandRom, CallRecordsTheAddressAndLeavesTheRom) {
    ChipLink link(device(8));
    // The call is acknowledged with F1 84 and no checksum.
    EXPECT_EQ(link.exchange(callRequest(0x00040000)), (Bytes{0xF1, 0x84}));
    EXPECT_EQ(link.chip->callAddresses(), (std::vector<uint32_t>{0x00040000}));
    EXPECT_FALSE(link.chip->inBootRom());
    // Nothing simulated runs there: the boot ROM does not answer any more.
    EXPECT_TRUE(link.exchange(bytesOf("V")).empty());
    EXPECT_TRUE(link.logHas("nothing runs at the called address"));
}

TEST(ByteCommandRom, UnknownCommandIsNotAnsweredAndTheRomStaysUsable) {
    ChipLink link(device(8));
    // The announce 01 gets F1, but 07 gets no answer; afterwards a new announce and 05 are
    // answered normally.
    EXPECT_EQ(link.exchange({0x01, 0x07}), (Bytes{0xF1}));
    EXPECT_TRUE(link.logHas("unknown command 07 after announce"));
    EXPECT_EQ(link.exchange({0x01, 0x01, 0x05}), (Bytes{0xF1, 0xF1, 0x85, 0x00, 0x00}));
    // 41 outside a command is logged as ignored and gets no answer.
    EXPECT_EQ(link.exchange({0x41}), Bytes{});
    EXPECT_TRUE(link.logHas("ignored 41 while idle"));
}

TEST(ByteCommandRom, APauseInTheMiddleOfACommandDropsIt) {
    ChipLink link(device(8));
    // Announce, read, two of the six header bytes; then the host gives up.
    EXPECT_EQ(link.exchange({0x01, 0x02, 0x00, 0x00}, 3000), (Bytes{0xF1, 0x82}));
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));
    EXPECT_TRUE(link.logHas("dropped unfinished read command"));
}

TEST(ByteCommandRom, KeepAliveBytesAreCountedOnlyWhereTheDeviceExpectsThem) {
    ChipLink p7(device(13));
    // On this device zero bytes while idle count as keep-alives and are not logged as ignored; on
    // the device of the next case they are.
    EXPECT_TRUE(p7.exchange({0x00, 0x00, 0x00}).empty());
    EXPECT_EQ(p7.chip->keepAliveCount(), 3);
    EXPECT_FALSE(p7.logHas("ignored"));

    ChipLink k3(device(8));
    k3.exchange({0x00});
    EXPECT_EQ(k3.chip->keepAliveCount(), 0);
    EXPECT_TRUE(k3.logHas("ignored 00 while idle"));
}

TEST(ByteCommandRom, WrongAckFaultRefusesEveryCommand) {
    sim::ChipOptions o = device(8);
    o.faults.wrongAck = true;
    ChipLink link(o);
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));  // the handshake still works
    // The host sends the command byte although the announce failed; it finds no answer.
    EXPECT_EQ(link.exchange(readRequest(kId, 4)), (Bytes{0xB1}));
    EXPECT_TRUE(link.logHas("refused B1 instead of F1"));
}

TEST(ByteCommandRom, NoPromptFaultLeavesStartCharactersUnanswered) {
    sim::ChipOptions o = device(8);
    o.faults.noPrompt = true;
    ChipLink link(o);
    // With the fault set, no start character is answered.
    EXPECT_TRUE(link.exchange(bytesOf("VVV")).empty());
    // A host that skips the handshake still reaches the commands.
    EXPECT_EQ(link.exchange({0x01, 0x05}), (Bytes{0xF1, 0x85, 0x00, 0x00}));
}

TEST(ByteCommandRom, WritingTheUartDividerMovesTheRomToTheNewRate) {
    ChipLink link(device(8));
    // The programmer's speed-up: 00 0C to 000088, then the port goes to 38400.
    EXPECT_EQ(link.exchange(writeRequest(0x000088, {0x00, 0x0C})), (Bytes{0xF1, 0x83, 0x0C, 0x00}));
    EXPECT_EQ(link.exchange(bytesOf("V")), Bytes{});
    link.setBaud(38400);
    // With the port moved to 38400 the handshake works again.
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));
    EXPECT_TRUE(link.logHas("UART divider 000C: boot ROM now at 38461 baud"));
    // A reset returns the ROM to its own rate.
    link.port->close();
    link.open(9600);
    EXPECT_EQ(link.exchange(bytesOf("V")), bytesOf("FFF"));
}
