// The external flash bus set-up: the register writes in order, the texts the
// page shows afterwards, and the writes reaching the boot ROM inside Write Byte.

#include "chipwright/loader/ext_flash.h"

#include "../engine/chip_fixture.h"
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace chipwright {
namespace {

// Only area 0's texts differ from the other areas, so an expected write such as 000642=8820 can
// only have come from area 0; enable and the chip-select and erase flags keep whatever
// ExtFlashSettings starts with.
ExtFlashSettings Defaults() {
    ExtFlashSettings ext;
    for (int n = 0; n < kChipSelectCount; ++n) {
        ext.asr[n] = n == 0 ? "0100" : "1000";
        ext.acr[n] = n == 0 ? "8820" : "1000";
        ext.awr[n] = n == 0 ? "3378" : "1000";
    }
    return ext;
}

// "address=value" per write, both in hex.
std::vector<std::string> Texts(const ExtFlashPlan& plan) {
    std::vector<std::string> out;
    for (const RegisterWrite& w : plan.writes) {
        std::string value;
        // Each value byte becomes two hex digits, appended in order, so the bytes 0x88 then 0x20
        // give "8820".
        for (uint8_t b : w.value) value += platform::formatHex(b, 2);
        // The address is padded to six hex digits, so 0x640 shows as "000640".
        out.push_back(platform::formatHex(w.address, 6) + "=" + value);
    }
    return out;
}

// Every enabled plan is expected to end with these: 000D80 to 000D89 set to FF, then 000DCA=00,
// then 000683=00 twice, the repeat included.
const std::vector<std::string> kPortTail = {
    "000D80=FF", "000D81=FF", "000D82=FF", "000D83=FF", "000D84=FF", "000D85=FF", "000D86=FF",
    "000D87=FF", "000D88=FF", "000D89=FF", "000DCA=00", "000683=00", "000683=00"};

// Takes the head by value, so each case builds its own list with the tail appended.
std::vector<std::string> With(std::vector<std::string> head) {
    head.insert(head.end(), kPortTail.begin(), kPortTail.end());
    return head;
}

TEST(ExtFlashPlan, WritesAreaZeroAndTheFixedRegistersInOrder) {
    struct Case {
        const char* name;
        ExtFlashSettings ext;
        std::vector<std::string> writes;
        uint8_t csEnable;
        std::optional<uint8_t> csErase;
    };
    // With enable left off, the plan must be just the single 000680=00 write, with csEnable 0 and
    // no erase mark at all, even though chip select 0 is set.
    ExtFlashSettings off = Defaults();
    off.chipSelect[0] = true;  // ignored while the page is off
    ExtFlashSettings cs0 = Defaults();
    cs0.enable = true;
    cs0.chipSelect[0] = true;
    cs0.chipErase[0] = true;
    ExtFlashSettings cs0NoErase = cs0;
    cs0NoErase.chipErase[0] = false;
    cs0NoErase.acr[0] = " 8822 ";  // blanks around a value are dropped
    // Chip select and erase set on area 3 only: the expected plan has no area-0 register writes,
    // and both csEnable and the erase mark stay 0.
    ExtFlashSettings cs3 = Defaults();
    cs3.enable = true;
    cs3.chipSelect[3] = true;
    cs3.chipErase[3] = true;
    const Case cases[] = {
        {"disabled: one write", off, {"000680=00"}, 0x00, std::nullopt},
        {"CS0 and CE0 with the defaults", cs0,
         With({"000640=0100", "000642=8820", "000660=3378", "000680=01", "02FFFD=01"}), 0x01, 0x01},
        {"CS0 without erase, ACR 8822", cs0NoErase,
         With({"000640=0100", "000642=8822", "000660=3378", "000680=01", "02FFFD=00"}), 0x01, 0x00},
        {"only CS3: no half-word", cs3, With({"000680=00", "02FFFD=00"}), 0x00, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plan converts to false when planning fails, and reason() then carries the message
        // shown by the assertion.
        const auto plan = PlanExtFlashRegisters(c.ext);
        ASSERT_TRUE(plan) << plan.reason();
        EXPECT_EQ(Texts(*plan), c.writes);
        EXPECT_EQ(plan->csEnable, c.csEnable);
        EXPECT_EQ(plan->csErase, c.csErase);
    }
}

TEST(ExtFlashPlan, ARegisterTextThatIsNoHalfWordWritesNothing) {
    // A non-hex digit, five digits (more than a half-word holds), an empty text and a sign are
    // each expected to fail, with a reason that names the field "AWR0".
    for (const char* bad : {"12G4", "10000", "", "-1"}) {
        SCOPED_TRACE(bad);
        ExtFlashSettings ext = Defaults();
        ext.enable = true;
        ext.chipSelect[0] = true;
        ext.awr[0] = bad;
        const auto plan = PlanExtFlashRegisters(ext);
        ASSERT_FALSE(plan);
        EXPECT_NE(plan.reason().find("AWR0"), std::string::npos) << plan.reason();
    }
    ExtFlashSettings unused = Defaults();  // area 1's text is never written
    unused.enable = true;
    unused.chipSelect[0] = true;
    // The text is not hex, yet planning succeeds, because only area 0 is selected and its texts
    // are the only ones checked.
    unused.asr[1] = "zz";
    EXPECT_TRUE(PlanExtFlashRegisters(unused));
}

TEST(ExtFlashRun, GoesOnAfterAFailedWriteAndReportsTheLastOne) {
    struct Case {
        const char* name;
        std::vector<bool> fails;  // per write
        bool result;
    };
    const Case cases[] = {
        {"all written", {false, false, false}, true},
        {"first failed, last written", {true, false, false}, true},
        {"last failed", {false, false, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtFlashPlan plan;
        // Each write's address is its index, so the writer below can look up whether that write
        // should fail.
        for (size_t i = 0; i < c.fails.size(); ++i)
            plan.writes.push_back({static_cast<uint32_t>(i), {0}});
        size_t written = 0;
        int reports = 0;
        // All three cases expect every write to be tried and reported once. The result follows
        // only the last write: a failed first write still gives true.
        const bool ok = RunExtFlashPlan(
            plan,
            [&](const RegisterWrite& w) {
                ++written;
                BootRomResult r;
                // A default BootRomResult counts as success; TransferFailed with a link error
                // marks this write as failed.
                if (c.fails[w.address]) {
                    r.status = BootRomStatus::TransferFailed;
                    r.linkError = 1;
                }
                return r;
            },
            [&](const BootRomResult&) { ++reports; });
        EXPECT_EQ(written, c.fails.size());
        EXPECT_EQ(reports, static_cast<int>(c.fails.size()));
        EXPECT_EQ(ok, c.result);
    }
}

// Write Byte of a device with an external bus runs the set-up first, through
// the boot ROM, and then writes its own byte.
TEST(ExtFlashRun, WriteByteSendsTheRegistersToTheBootRomInOrder) {
    test::ChipBench b(test::ChipOf(16));
    ASSERT_TRUE(b.connect().ok());
    ExtFlashSettings ext = Defaults();
    ext.enable = true;
    ext.chipSelect[0] = true;
    ext.chipErase[0] = true;
    const auto plan = PlanExtFlashRegisters(ext);
    ASSERT_TRUE(plan);
    // The engine calls this writer from WriteByte before its own byte, and it sends each planned
    // register as a separate boot ROM write.
    b.engine.setBusRegisterWriter([&] {
        return RunExtFlashPlan(*plan, [&](const RegisterWrite& w) {
            return b.engine.BSL_ZXK_Write(w.address, w.value);
        });
    });
    // Clearing the log keeps only the requests WriteByte causes.
    b.chip.clearLog();
    ASSERT_TRUE(b.engine.WriteByte(0x03FFF0, {0x12, 0x34}).ok());

    std::vector<std::string> writes;
    for (const std::string& line : b.chip.requestLog())
        if (line.rfind("write ", 0) == 0) writes.push_back(line.substr(6, 17));
    std::vector<std::string> expected = {"00000640, 2 bytes", "00000642, 2 bytes",
                                         "00000660, 2 bytes", "00000680, 1 byte,",
                                         "0002FFFD, 1 byte,"};
    for (int i = 0; i < kPortFunctionCount; ++i)
        expected.push_back(platform::formatHex(0xD80 + i, 8) + ", 1 byte,");
    for (const char* tail :
         {"00000DCA, 1 byte,", "00000683, 1 byte,", "00000683, 1 byte,", "0003FFF0, 2 bytes"})
        expected.push_back(tail);
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(b.chip.memory().read(kCsEraseMarkAddress), 0x01);  // in RAM: the loader reads it
    // Expects one "write byte finished." line for each planned register write, plus one for the
    // byte WriteByte writes itself.
    EXPECT_EQ(std::count(b.log().begin(), b.log().end(), "write byte finished."),
              static_cast<long>(plan->writes.size()) + 1);
}

}  // namespace
}  // namespace chipwright
