/*
 * Tests the device table and the window settings derived from it. Codes and list positions map
 * both ways for 22 devices, and ComputeDeviceView turns a code into field texts, sector labels,
 * shape visibility and optional baud information. Baud values and boot ROM rates come from table
 * entries scaled by the clock argument, and port rates come from the baud index.
 */
#include "chipwright/core/device_table.h"
#include "chipwright/core/command_line.h"

#include <gtest/gtest.h>

#include <set>

namespace chipwright {
namespace {

// Positions 0-21 and their codes are inverse maps over 22 distinct codes; the no-device code, 23
// and negative values have no position, and FindDevice gives null for the no-device code.
TEST(DeviceList, MapsAreInverseAndCodeTenHasNoDevice) {
    const auto& texts = DeviceListTexts();
    ASSERT_EQ(texts.size(), 22u);
    EXPECT_EQ(texts[0], "Pod QS-1");
    EXPECT_EQ(texts[1], "Board TK");
    EXPECT_EQ(texts[4], "ZX-K3");
    EXPECT_EQ(texts[21], "Flash16MB_CS2456");
    std::set<int> codes;
    for (int pos = 0; pos < 22; ++pos) {
        const auto code = ListPositionToCode(pos);
        ASSERT_TRUE(code);
        codes.insert(*code);
        EXPECT_EQ(CodeToListPosition(*code), pos);
        EXPECT_EQ(FindDevice(*code)->name, texts[pos]);
    }
    EXPECT_EQ(codes.size(), 22u);
    EXPECT_FALSE(CodeToListPosition(kNoDeviceCode));
    EXPECT_FALSE(CodeToListPosition(23));
    EXPECT_FALSE(CodeToListPosition(-1));
    EXPECT_FALSE(ListPositionToCode(22));
    EXPECT_FALSE(ListPositionToCode(-1));
    EXPECT_EQ(FindDevice(kNoDeviceCode), nullptr);
}

// -D8 lands on list position 4, whose row gives the loader, its addresses, the 16-bit program
// button and sectors numbered from 1; only sectors 3 to 7 get labels and visible shapes.
TEST(DeviceView, D8SelectsZxK3WithItsLoaderAndSectors) {
    const CommandLine cl = ParseCommandLine({"3", "-D8"});
    ASSERT_EQ(cl.deviceCode, 8);
    EXPECT_EQ(CodeToListPosition(*cl.deviceCode), 4);

    const DeviceView view = ComputeDeviceView(cl.deviceCode, 0, 4);
    ASSERT_NE(view.row, nullptr);
    EXPECT_STREQ(view.row->name, "ZX-K3");
    EXPECT_EQ(view.loaderFile, "brlfbus4.bin");
    EXPECT_EQ(view.loadAddress, "040000");
    EXPECT_EQ(view.bootRomCall, "040000");
    EXPECT_EQ(view.readAddress, "0F4000");
    EXPECT_EQ(view.progAddress, "0C0000");
    EXPECT_EQ(view.progButtonCaption, "Prog 16Bit");
    EXPECT_EQ(view.wordDigits, 4);
    EXPECT_EQ(view.firstSectorNumber, 1);
    const char* expected[] = {"",
                              "",
                              "3 : 0C0000..0DFFFF",
                              "4 : 0E0000..0EFFFF",
                              "5 : 0F0000..0F3FFF",
                              "6 : 0F4000..0F7FFF",
                              "7 : 0F8000..0FFFFF",
                              "",
                              ""};
    // sectorLabel counts from 1, so label n is checked against expected[n - 1].
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(view.sectorLabel(n), expected[n - 1]) << n;
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(view.shapes[n - 1].visible, n >= 3 && n <= 7) << n;
    }
    EXPECT_FALSE(view.baudInfo);  // 8-bit rows get theirs from BaudrateChange
}

// With no device, whether the code is absent, 10 or 23, the view resets fields to their defaults;
// the shapes it leaves alone hold no value rather than false.
TEST(DeviceView, NoDeviceOnlyResets) {
    for (std::optional<int> code :
         {std::optional<int>(), std::optional<int>(10), std::optional<int>(23)}) {
        const DeviceView view = ComputeDeviceView(code, 0, 4);
        EXPECT_EQ(view.row, nullptr);
        EXPECT_FALSE(view.loaderFile);
        EXPECT_FALSE(view.progButtonCaption);
        EXPECT_EQ(view.readAddress, "000000");
        EXPECT_EQ(view.pattern, "000000");
        EXPECT_EQ(view.patternMaxLength, 6);
        EXPECT_EQ(view.callAddress, "000000");
        EXPECT_EQ(view.label18Caption, "Bytes from");
        EXPECT_FALSE(view.externalFlashPage);
        EXPECT_EQ(view.shapes[0].visible, true);
        EXPECT_EQ(view.shapes[7].visible, true);
        EXPECT_FALSE(view.shapes[2].visible);  // Sec3..Sec7 are left as they are
        EXPECT_EQ(view.shapes[8].visible, false);
        EXPECT_EQ(view.shapes[11].height, 17);
        EXPECT_FALSE(view.shapes[12].height);
    }
}

// Every row empties the call address, fills the pattern to its maximum length, keeps the read
// address within the field and shows at least five sectors; eight word digits give the 32-bit
// button caption.
TEST(DeviceView, EveryDeviceEmptiesTheCallAddressAndFillsItsFields) {
    for (const DeviceRow& row : DeviceRows()) {
        const DeviceView view = ComputeDeviceView(row.code, 1, 4);
        EXPECT_EQ(view.callAddress, "") << row.code;
        EXPECT_EQ(view.shapeHint, "no blank check performed");
        EXPECT_EQ(*view.progButtonCaption,
                  row.loader.wordDigits == 8 ? "Prog 32Bit" : "Prog 16Bit");
        EXPECT_EQ(view.pattern.size(), static_cast<size_t>(view.patternMaxLength)) << row.code;
        EXPECT_LE(view.readAddress.size(), static_cast<size_t>(view.addressFieldMaxLength));
        int shown = 0;
        // .value() throws if a row leaves a shape unset, so this loop also checks that every shape
        // gets a visibility.
        for (const SectorShape& s : view.shapes) shown += s.visible.value() ? 1 : 0;
        EXPECT_GE(shown, 5) << row.code;
    }
}

// Only codes 13, 16, 17 and 19 show the external flash page; the remaining checks pin single rows'
// captions, field widths, shape heights and ninth sector labels.
TEST(DeviceView, RowSpecificWindowSettings) {
    std::set<int> extPage;
    for (const DeviceRow& row : DeviceRows()) {
        if (ComputeDeviceView(row.code, 0, 4).externalFlashPage) extPage.insert(row.code);
    }
    EXPECT_EQ(extPage, (std::set<int>{13, 16, 17, 19}));

    // Code 16 has 32-bit words, so its address field takes eight digits and the ninth label spans
    // sectors 10-13.
    const DeviceView p9 = ComputeDeviceView(16, 0, 4);
    EXPECT_EQ(p9.label18Caption, "dword from");
    EXPECT_EQ(p9.acr0, "8820");
    EXPECT_EQ(p9.addressFieldMaxLength, 8);
    EXPECT_EQ(p9.shapes[19].visible, true);
    EXPECT_EQ(p9.shapes[7].height, 9);
    EXPECT_EQ(p9.shapes[8].height, 17);
    EXPECT_EQ(p9.sectorLabel(9), "10-13:240000..24FFFF");

    EXPECT_EQ(ComputeDeviceView(22, 0, 4).acr0, "8822");
    EXPECT_FALSE(ComputeDeviceView(14, 0, 4).acr0);
    EXPECT_EQ(ComputeDeviceView(14, 0, 4).sectorLabel(9), "8..F:140000..14FFFF");
    EXPECT_EQ(ComputeDeviceView(13, 0, 4).sectorLabel(9), "8..B:140000..14FFFF");
    EXPECT_EQ(ComputeDeviceView(20, 0, 4).addressFieldMaxLength, 6);
    EXPECT_EQ(ComputeDeviceView(18, 0, 4).loadAddress, "02FE00");
    EXPECT_EQ(ComputeDeviceView(5, 0, 4).readAddress, "");
}

// Code 12 asks for one zero byte written at 0x486 once the port opens; code 17 asks for nothing.
TEST(DeviceView, PodQs1WritesWhenThePortIsOpen) {
    const DeviceView view = ComputeDeviceView(12, 0, 4);
    ASSERT_TRUE(view.writeWhenPortOpen);
    EXPECT_EQ(view.writeWhenPortOpen->address, 0x486u);
    EXPECT_EQ(view.writeWhenPortOpen->bytes, std::vector<uint8_t>{0x00});
    EXPECT_EQ(view.writeWhenPortOpen->statusText, "Write byte");
    EXPECT_FALSE(ComputeDeviceView(17, 0, 4).writeWhenPortOpen);
}

// Code 5 selects baud index 2 itself and fills its baud information in the two-digit form; code 6
// leaves the index alone.
TEST(DeviceView, ExternalFlash1MbSelects38400) {
    const DeviceView view = ComputeDeviceView(5, 0, 4);
    EXPECT_EQ(view.selectBaudrateIndex, 2);
    ASSERT_TRUE(view.baudInfo);
    EXPECT_EQ(view.baudInfo->value, "06");
    EXPECT_EQ(view.baudInfo->address, "03FFF0");
    EXPECT_FALSE(ComputeDeviceView(6, 0, 4).selectBaudrateIndex);
}

// The 16-bit form is a four-digit value stored at 02FFFE and the 8-bit form a two-digit value at
// 03FFF0; at index 4 code 19 gives 00D0, code 1 gives 08, and code 10 gives nothing.
TEST(BaudInfo, FormFollowsTheDevice) {
    // ZX-P5 has the 16-bit form, ZX-K1 the 8-bit one.
    const auto p5 = ComputeBaudrateChange(19, 4, 4);
    ASSERT_TRUE(p5);
    EXPECT_EQ(p5->value, "00D0");
    EXPECT_EQ(p5->address, "02FFFE");
    const auto k1 = ComputeBaudrateChange(1, 4, 4);
    ASSERT_TRUE(k1);
    EXPECT_EQ(k1->value, "08");
    EXPECT_EQ(k1->address, "03FFF0");
    EXPECT_FALSE(ComputeBaudrateChange(10, 4, 4));
    // A 16-bit row fills it in through DeviceTypeSet as well.
    EXPECT_EQ(ComputeDeviceView(19, 0, 4).baudInfo->value, "09C3");
}

// At clock 4 each index reads its table entry as it stands; another clock scales it by clock/4
// with truncation, and a result too wide for its form, an index outside 0-6 or a clock of 0 gives
// nothing.
TEST(BaudInfo, TableAndUclkScaling) {
    const char* wide[] = {"09C3", "04E1", "0270", "01A0", "00D0", "002F", "0019"};
    const char* narrow[] = {"04", "05", "06", "07", "08", "09", "0A"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(BaudInfoFor(BaudInfoForm::SixteenBit, i, 4)->value, wide[i]);
        EXPECT_EQ(BaudInfoFor(BaudInfoForm::EightBit, i, 4)->value, narrow[i]);
    }
    EXPECT_EQ(BaudInfoFor(BaudInfoForm::SixteenBit, 0, 5)->value, "0C33");  // 2499*5/4 = 3123
    EXPECT_EQ(BaudInfoFor(BaudInfoForm::EightBit, 6, 3)->value, "07");      // 10*3/4 = 7
    EXPECT_FALSE(BaudInfoFor(BaudInfoForm::EightBit, 6, 120));  // 300 no longer fits a byte
    EXPECT_FALSE(BaudInfoFor(BaudInfoForm::SixteenBit, -1, 4));
    EXPECT_FALSE(BaudInfoFor(BaudInfoForm::SixteenBit, 7, 4));
    EXPECT_FALSE(BaudInfoFor(BaudInfoForm::SixteenBit, 0, 0));
}

// Port rates follow the index with 300 and 600 last, and a negative index gives 38400; the plain
// list has five rates and the USB list ends with a USB entry.
TEST(Rates, PortAndBootRomRates) {
    const int rates[] = {9600, 19200, 38400, 57600, 115200, 300, 600};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(PortRateForBaudrateIndex(i), rates[i]);
    EXPECT_EQ(PortRateForBaudrateIndex(-1), 38400);
    EXPECT_EQ(BaudrateListTexts(false).size(), 5u);
    EXPECT_EQ(BaudrateListTexts(true).back(), "923076 USB");

    // Codes 12 and 17 stay at 2400 whatever the clock, while code 8 scales 9600 by clock/4, giving
    // 12000 at 5.
    EXPECT_EQ(BootRomRate(*FindDevice(12), 4), 2400);
    EXPECT_EQ(BootRomRate(*FindDevice(17), 8), 2400);
    EXPECT_EQ(BootRomRate(*FindDevice(8), 4), 9600);
    EXPECT_EQ(BootRomRate(*FindDevice(8), 5), 12000);
}

// Only codes 18 and 21 use the packet boot ROM, with 16- and 512-byte blocks, and they alone skip
// identification; codes 12 and up have twoByteWriteByte set, and only 13 has keepAlive.
TEST(DeviceRows, BootRomKinds) {
    for (const DeviceRow& row : DeviceRows()) {
        const bool packet = row.code == 18 || row.code == 21;
        EXPECT_EQ(row.boot.kind == BootRomKind::Packet, packet) << row.code;
        EXPECT_EQ(row.boot.identification, !packet) << row.code;
        EXPECT_EQ(row.boot.twoByteWriteByte, row.code >= 12) << row.code;
        EXPECT_EQ(row.boot.keepAlive, row.code == 13) << row.code;
    }
    EXPECT_EQ(FindDevice(18)->boot.packetBlockSize, 16);
    EXPECT_EQ(FindDevice(21)->boot.packetBlockSize, 512);
}

}  // namespace
}  // namespace chipwright
