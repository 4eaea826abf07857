/*
 * Checks three things. First, parseChipCommandLine, which turns the chip-sim argument list into a
 * ChipCommandLine (port, options, trace and dump files, help flag) or refuses it with a reason.
 * Second, chipUsage, whose text must name every option. Third, the device table reached through
 * chipDevices, findChipDevice, bootRomBaud and romStampAddress. Each argument list is written as
 * one string and cut into words by split, so cases read like shell command lines. Refusals are
 * matched by a fragment of the reason, so a message can be reworded outside that fragment without
 * breaking them.
 */
#include "sim/chip/chip_options.h"
#include "sim/chip/chip_devices.h"

#include <gtest/gtest.h>

#include <set>

using namespace sim;

namespace {

// Cuts at blanks and skips empty words, so "a  b" gives {"a", "b"}. An underscore turns into a
// blank inside the word, so "erasing_bank_0" arrives as the single argument "erasing bank 0".
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    for (char c : line) {
        if (c == ' ') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c == '_' ? ' ' : c;  // '_' stands for a blank inside one argument
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

}  // namespace

TEST(ChipCommandLine, FullLineSetsEveryOption) {
    const auto parsed = parseChipCommandLine(
        split("--port /tmp/chip --device 19 --id 43000024 --echo --silent --no-prompt "
              "--wrong-ack --noise 5 --seed 9 --uclk 5 --autobaud --log /tmp/x.log "
              "--trace /tmp/x.trace"));
    // A refused parse converts to false, and reason() holds the text printed when the assertion
    // fails.
    ASSERT_TRUE(parsed) << parsed.reason();
    const ChipCommandLine& cl = *parsed;
    EXPECT_EQ(cl.port, "/tmp/chip");
    EXPECT_EQ(cl.options.deviceCode, 19);
    // --id is read as hex, so 43000024 becomes 0x43000024.
    EXPECT_EQ(cl.options.identifier, 0x43000024u);
    EXPECT_TRUE(cl.options.echo);
    EXPECT_TRUE(cl.options.faults.silent);
    EXPECT_TRUE(cl.options.faults.noPrompt);
    EXPECT_TRUE(cl.options.faults.wrongAck);
    EXPECT_EQ(cl.options.faults.noiseOneIn, 5);
    EXPECT_EQ(cl.options.noiseSeed, 9u);
    EXPECT_EQ(cl.options.uclk, 5);
    EXPECT_TRUE(cl.options.autobaud);
    EXPECT_EQ(cl.options.logFile, "/tmp/x.log");
    EXPECT_EQ(cl.traceFile, "/tmp/x.trace");
    EXPECT_FALSE(cl.help);
}

TEST(ChipCommandLine, HelpNeedsNothingElseAndListsEveryOption) {
    // --help parses on its own, although --port and --device are otherwise required, as the
    // refusal cases show.
    const auto parsed = parseChipCommandLine({"--help"});
    ASSERT_TRUE(parsed) << parsed.reason();
    EXPECT_TRUE(parsed->help);
    const std::string help = chipUsage();
    for (const char* option :
         {"--port PATH", "--device CODE", "--id HEX", "--stamp TEXT", "--stamp-at HEX", "--echo",
          "--uclk N", "--autobaud", "--log FILE", "--trace FILE", "--seed N", "--silent",
          "--no-prompt", "--wrong-ack", "--noise N", "--record-us N"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(ChipCommandLine, LoaderOptionsAndFlashDump) {
    const auto parsed = parseChipCommandLine(
        split("--port p --device 13 --old-loader --loader-version V9 --refuse-record 12 "
              "--no-ack-record 3 --stall bcH --loader-message erasing_bank_0 --dump /tmp/f.bin "
              "--record-us 1000"));
    ASSERT_TRUE(parsed) << parsed.reason();
    const ChipOptions& o = parsed->options;
    EXPECT_TRUE(o.oldLoader);
    EXPECT_EQ(o.loaderVersion, "V9");
    EXPECT_EQ(o.faults.refuseRecord, 12);
    EXPECT_EQ(o.faults.noAckRecord, 3);
    EXPECT_EQ(o.faults.stalledCommands, "bcH");
    // The underscores became blanks in split, so the message keeps its spaces.
    EXPECT_EQ(o.faults.loaderMessage, "erasing bank 0");
    EXPECT_EQ(parsed->dumpFile, "/tmp/f.bin");
    EXPECT_EQ(o.recordUs, 1000);

    const auto plain = parseChipCommandLine(split("--port p --device 13"));
    ASSERT_TRUE(plain) << plain.reason();
    EXPECT_FALSE(plain->options.oldLoader);
    EXPECT_EQ(plain->options.faults.refuseRecord, 0);
    EXPECT_TRUE(plain->dumpFile.empty());
    // Without --record-us the value stays empty. That differs from an explicit 0: the record-time
    // cases show the loader then uses its own programming time instead of answering at once.
    EXPECT_FALSE(plain->options.recordUs);
}

TEST(ChipCommandLine, StampFromTableOrWithAddress) {
    const auto inTable =
        parseChipCommandLine(split("--port p --device 3 --stamp ROM_VERSION_V1.8_E"));
    ASSERT_TRUE(inTable) << inTable.reason();
    // A stamp found in the ROM stamp table needs no --stamp-at, and its address stays empty.
    EXPECT_EQ(inTable->options.stamp, "ROM VERSION V1.8 E");
    EXPECT_FALSE(inTable->options.stampAddress);
    const auto placed = parseChipCommandLine(
        split("--port p --device 3 --stamp ROM_VERSION_V9.9_Z --stamp-at ff500"));
    ASSERT_TRUE(placed) << placed.reason();
    // --stamp-at lets a stamp outside the table be used; ff500 is read as hex, giving 0xFF500.
    EXPECT_EQ(placed->options.stampAddress, 0xFF500u);
}

TEST(ChipCommandLine, RefusesBadLinesWithAReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each line carries one fault. Codes 10 and 23 have no device, and --id takes at most 8 hex
    // digits with no 0x prefix. --noise, --uclk, --refuse-record and --record-us each have a lower
    // or upper bound. --id and --stamp together are refused, and --stamp-at without --stamp is
    // refused.
    const Case cases[] = {
        {"--device 8", "--port PATH is required"},
        {"--port p", "--device CODE is required"},
        {"--port p --device 10", "no device with code 10"},
        {"--port p --device 23", "no device with code 23"},
        {"--port p --device x8", "--device needs a whole number from 0 to 999, not \"x8\""},
        {"--port p --device 8 --id G1", "--id needs up to 8 hex digits, not \"G1\""},
        {"--port p --device 8 --id 123456789", "hex digits"},
        {"--port p --device 8 --id 0x12", "hex digits"},
        {"--port p --device 8 --stamp ROM_VERSION_V9.9_Z", "not in the ROM stamp table"},
        {"--port p --device 8 --noise 0", "--noise"},
        {"--port p --device 8 --stamp-at 50500", "--stamp-at needs --stamp"},
        {"--port p --device 8 --id 1 --stamp ROM_VERSION_V1.8_E", "exclude each other"},
        {"--port p --device 8 --uclk 0", "--uclk needs a whole number from 1 to 64"},
        {"--port p --device 8 --noisy", "unknown option \"--noisy\""},
        {"--port p --device 8 --fast", "unknown option \"--fast\""},
        {"--port p --device", "--device needs a value"},
        {"--port p --device 8 --refuse-record 0", "--refuse-record needs a whole number from 1"},
        {"--port p --device 8 --no-ack-record x", "--no-ack-record needs a whole number"},
        {"--port p --device 8 --loader-message a@b", "must not hold @"},
        {"--port p --device 8 --record-us 10000001", "--record-us needs a whole number from 0"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseChipCommandLine(split(c.line));
        EXPECT_FALSE(parsed) << c.line;
        EXPECT_NE(parsed.reason().find(c.reason), std::string::npos)
            << c.line << ": " << parsed.reason();
    }
}

// Only codes 18 and 21 use the packet boot ROM. Every other device must also carry a default
// identifier that decodes.
TEST(ChipDeviceTable, CoversEveryDeviceCodeWithItsBootRomKind) {
    std::set<int> codes;
    for (const ChipDevice& d : chipDevices()) {
        codes.insert(d.code);
        const bool packet = d.code == 18 || d.code == 21;
        EXPECT_EQ(d.kind == BootRomKind::Packet, packet) << d.name;
        EXPECT_FALSE(d.ram.empty()) << d.name;
        EXPECT_FALSE(d.flash.empty()) << d.name;
        if (packet) continue;
        // The default identifier must decode: top nibble 0, family up to 4, memory up to 4.
        const uint32_t id = d.defaultIdentifier;
        EXPECT_EQ(id >> 28, 0u) << d.name;
        // For the identifier 0x02040301: the top nibble is 0, bits 24..27 give 2, and bits 18..21
        // give 1, all within the limits.
        EXPECT_LE((id >> 24) & 0xF, 4u) << d.name;
        EXPECT_LE((id >> 18) & 0xF, 4u) << d.name;
    }
    std::set<int> expected;
    // The table must hold exactly the codes 0 through 22 except 10, which makes 22 codes.
    for (int c = 0; c <= 22; ++c)
        if (c != 10) expected.insert(c);
    EXPECT_EQ(codes, expected);
    // A code with no entry gives null rather than a default device.
    EXPECT_EQ(findChipDevice(10), nullptr);
}

TEST(ChipDeviceTable, BootRomRateFollowsTheClockExceptOnThePods) {
    // For device 8 the boot ROM rate is 2400 per uclk unit: uclk 4 gives 9600 and uclk 5 gives
    // 12000.
    EXPECT_EQ(bootRomBaud(*findChipDevice(8), 4), 9600);
    EXPECT_EQ(bootRomBaud(*findChipDevice(8), 5), 12000);
    // Devices 12 and 17 stay at 2400 whatever uclk is.
    EXPECT_EQ(bootRomBaud(*findChipDevice(12), 5), 2400);
    EXPECT_EQ(bootRomBaud(*findChipDevice(17), 4), 2400);
}

TEST(ChipDeviceTable, StampAddresses) {
    EXPECT_EQ(romStampAddress("ROM VERSION V1.9 F"), 0x0FF500u);
    EXPECT_EQ(romStampAddress("ROM VERSION V2.1 G"), 0x050500u);
    // Listed at 50500 and 44500: the first, which the programmer reads first.
    EXPECT_EQ(romStampAddress("ROM VERSION V3.7 W"), 0x050500u);
    // A text that matches no table entry gives an empty result.
    EXPECT_FALSE(romStampAddress("ROM VERSION V3.7"));
}
