/*
 * Holds the device table and turns a device code into what the window shows and what the boot ROM
 * needs. Each row of Table() bundles boot-ROM, loader and panel columns, built from the shared
 * constants above it. The DeviceType list orders codes by kListCodes, not by table order.
 * ComputeDeviceView starts from ApplyCommonResets and then lays the row over it with ApplyRow.
 * ComputeBaudrateChange and BaudInfoFor scale the stored baud-rate information by UClk for the
 * selected Baudrate index.
 */
#include "chipwright/core/device_table.h"

#include "platform/text_format.h"

namespace chipwright {

namespace {

// clang-format off
// --- Sector labels (Label_S9 at the top down to Label_S1) ---
constexpr SectorLabels kLabels1F = {
    "", "", "7 : 1F8000..1FFFFF", "6 : 1F4000..1F7FFF", "5 : 1F0000..1F3FFF",
    "4 : 1E0000..1EFFFF", "3 : 1C0000..1DFFFF", "2 : 1A0000..1BFFFF",
    "1 : 180000..19FFFF"};
// Same sector ranges as kLabels1F without the leading "1" digit; shared by ZX-K2, ZX-K4 and the
// ZX-K5 group.
constexpr SectorLabels kLabelsF = {
    "", "", "7 : F8000..FFFFF", "6 : F4000..F7FFF", "5 : F0000..F3FFF",
    "4 : E0000..EFFFF", "3 : C0000..DFFFF", "2 : A0000..BFFFF", "1 : 80000..9FFFF"};
// The external-flash and Pod QS-1 rows show only this text, in the Label_S4 slot (index 5 counted
// from the top).
constexpr SectorLabels kLabelsNotValid = {
    "", "", "", "", "", "(not valid)", "", "", ""};
// Only Label_S7..Label_S3 carry text, matching the row's shapes 3..7.
constexpr SectorLabels kLabelsK3 = {
    "", "", "7 : 0F8000..0FFFFF", "6 : 0F4000..0F7FFF", "5 : 0F0000..0F3FFF",
    "4 : 0E0000..0EFFFF", "3 : 0C0000..0DFFFF", "", ""};
constexpr SectorLabels kLabelsK6 = {
    "9 : 120000..13FFFF", "8 : 100000..11FFFF", "7 : 0F8000..0FFFFF",
    "6 : 0F4000..0F7FFF", "5 : 0F0000..0F3FFF", "4 : 0E0000..0EFFFF",
    "3 : 0C0000..0DFFFF", "2 : 0A0000..0BFFFF", "1 : 080000..09FFFF"};
// Three lines of hint text in the top slots, used instead of address ranges.
constexpr SectorLabels kLabelsCs2456 = {
    "select sectors", "from 0..127", "for sector erase", "", "", "", "", "", ""};
// Shared by ZX-P7, ZX-P5, ZX-P8 and ZX-P6; it differs from kLabelsP2 only in the top label.
constexpr SectorLabels kLabelsP7 = {
    "8..B:140000..14FFFF", "7 : 120000..13FFFF", "6 : 100000..11FFFF",
    "5 : 0E0000..0FFFFF", "4 : 0C0000..0D3FFF", "3 : 0A0000..0BFFFF",
    "2 : 080000..09FFFF", "1 : 060000..07FFFF", "0 : 040000..05FFFF"};
constexpr SectorLabels kLabelsP2 = {
    "8..F:140000..14FFFF", "7 : 120000..13FFFF", "6 : 100000..11FFFF",
    "5 : 0E0000..0FFFFF", "4 : 0C0000..0D3FFF", "3 : 0A0000..0BFFFF",
    "2 : 080000..09FFFF", "1 : 060000..07FFFF", "0 : 040000..05FFFF"};
// Each label covers a pair of sectors, so nine labels span the twenty shapes of ZX-P9.
constexpr SectorLabels kLabelsP9 = {
    "10-13:240000..24FFFF", "E,F  :200000..23FFFF", "C,D  :1C0000..1FFFFF",
    "A,B  :180000..1BFFFF", "8,9  :140000..17FFFF", "6,7  :100000..13FFFF",
    "4,5  :0C0000..0FFFFF", "2,3  :080000..0BFFFF", "0,1  :040000..07FFFF"};
constexpr SectorLabels kLabelsQs2 = {
    "", "", "C,D: 1C0000..1FFFFF", "A,B: 180000..1BFFFF", "8,9: 140000..17FFFF",
    "6,7: 100000..13FFFF", "4,5: 0C0000..0FFFFF", "2,3: 080000..0BFFFF",
    "0,1: 040000..07FFFF"};
// Only four slots are filled; the rest stay empty.
constexpr SectorLabels kLabelsP1 = {
    "8..F:148000..14FFFF", "", "", "5 : 0E0000..0FFFFF", "4 : 0C0000..0D3FFF", "", "",
    "", ""};

// --- Boot-ROM columns ---
constexpr int kPodBootRomRate = 2400;  // the emulation pods' boot ROMs answer only at 2400
// All defaults: byte-command boot ROM, identification after connecting, 8-bit baud info, rate
// derived from UClk.
constexpr BootRomSide kByte8{};
// Sixteen-bit baud information written as a two-byte Write Byte.
constexpr BootRomSide kByte16{.baudInfoForm = BaudInfoForm::SixteenBit, .twoByteWriteByte = true};
constexpr BootRomSide kByte16Bus{.baudInfoForm = BaudInfoForm::SixteenBit,
                                 .twoByteWriteByte = true,
                                 .busRegistersBeforeWriteByte = true};
// Used only by ZX-P7; the same as kByte16Bus plus keepAlive.
constexpr BootRomSide kByte16BusKeepAlive{.baudInfoForm = BaudInfoForm::SixteenBit,
                                          .twoByteWriteByte = true,
                                          .busRegistersBeforeWriteByte = true,
                                          .keepAlive = true};
// Pod boot ROMs ignore UClk: BootRomRate returns the fixed 2400.
constexpr BootRomSide kPodQs1{.fixedRate = kPodBootRomRate,
                              .baudInfoForm = BaudInfoForm::SixteenBit,
                              .twoByteWriteByte = true};
constexpr BootRomSide kPodQs2{.fixedRate = kPodBootRomRate,
                              .baudInfoForm = BaudInfoForm::SixteenBit,
                              .twoByteWriteByte = true,
                              .busRegistersBeforeWriteByte = true};
// Packet boot ROMs skip GetChipID and send files in blocks of packetBlockSize bytes, here 16 and
// in kPacket512 512.
constexpr BootRomSide kPacket16{.kind = BootRomKind::Packet,
                                .packetBlockSize = 16,
                                .identification = false,
                                .baudInfoForm = BaudInfoForm::SixteenBit,
                                .twoByteWriteByte = true};
constexpr BootRomSide kPacket512{.kind = BootRomKind::Packet,
                                 .packetBlockSize = 512,
                                 .identification = false,
                                 .baudInfoForm = BaudInfoForm::SixteenBit,
                                 .twoByteWriteByte = true};

// --- Loader columns: file, load, call, read, prog, pattern, max, word, address, first sector ---
constexpr LoaderSide kLoaderP7{
    "brlp7.bin", "030000", "030000", "01000000", "01000000", "12345678", 8, 8, 8, 0};
// Shared by ZX-P2, ZX-P3 and ZX-P4: 16-bit words ("Prog 16Bit") and 6 address digits.
constexpr LoaderSide kLoaderP2{
    "brlp2.bin", "030000", "030000", "100000", "100000", "1234", 4, 4, 6, 0};

// Built once on first call and never changed, so pointers into it (DeviceView::row, FindDevice
// results) stay valid for the rest of the run. Code 10 has no row; every other code 0..22 has one.
const std::vector<DeviceRow>& Table() {
    // Row fields in order: code, list name, boot-ROM side, loader side (file, load, call, read,
    // prog, pattern, pattern length, word digits, address digits, first sector), panel side. Only
    // external flash 1MB sets selectsBaudrateIndex, and only Pod QS-1 sets swapWriteWhenPortOpen.
    static const std::vector<DeviceRow> rows = {
        {0, "Board TK", kByte8,
         {"brload15.bin", "042000", "042000", "1F4000", "1C0000", "12345678", 8, 8, 6, 1},
         {.labels = &kLabels1F, .firstShape = 1, .lastShape = 7}},
        {1, "ZX-K1", kByte8,
         {"brlebus3.bin", "040000", "040000", "1F4000", "1C0000", "FFFF", 4, 4, 6, 1},
         {.labels = &kLabels1F, .firstShape = 1, .lastShape = 7}},
        {2, "ZX-K4", kByte8,
         {"brlebus3.bin", "040000", "040000", "F4000", "C0000", "FFFF", 4, 4, 6, 1},
         {.labels = &kLabelsF, .firstShape = 1, .lastShape = 7}},
        {3, "ZX-K2", kByte8,
         {"brlfbus3.bin", "040000", "040000", "1F4000", "1C0000", "FFFF", 4, 4, 6, 1},
         {.labels = &kLabelsF, .firstShape = 1, .lastShape = 7}},
        {4, "ZX-K5 group", kByte8,
         {"Brlfk5.bin", "040000", "040000", "F4000", "C0000", "FFFF", 4, 4, 6, 1},
         {.labels = &kLabelsF, .firstShape = 1, .lastShape = 7}},
        {5, "external flash 1MB", kByte8,
         {"brlefl1.bin", "040000", "040000", "", "", "FFFFFFFF", 8, 8, 6, 0},
         {.labels = &kLabelsNotValid, .firstShape = 1, .lastShape = 8, .selectsBaudrateIndex = 2}},
        {6, "external flash 8MB", kByte8,
         {"brlefl2.bin", "040000", "040000", "", "", "FFFFFFFF", 8, 8, 6, 0},
         {.labels = &kLabelsNotValid, .firstShape = 1, .lastShape = 8}},
        {7, "external flash 16MB", kByte8,
         {"brlefl3.bin", "040000", "040000", "", "", "FFFFFFFF", 8, 8, 6, 0},
         {.labels = &kLabelsNotValid, .firstShape = 1, .lastShape = 8}},
        {8, "ZX-K3", kByte8,
         {"brlfbus4.bin", "040000", "040000", "0F4000", "0C0000", "FFFF", 4, 4, 6, 1},
         {.labels = &kLabelsK3, .firstShape = 3, .lastShape = 7}},
        {9, "ZX-K6", kByte8,
         {"brlfbus5.bin", "040000", "040000", "F4000", "C0000", "FFFF", 4, 4, 6, 1},
         {.labels = &kLabelsK6, .firstShape = 1, .lastShape = 9}},
        {11, "Flash16MB_CS2456", kByte8,
         {"brlxbus4.bin", "040000", "040000", "800000", "800000", "FFFF", 4, 4, 6, 0},
         {.labels = &kLabelsCs2456, .firstShape = 1, .lastShape = 8}},
        {12, "Pod QS-1", kPodQs1,
         {"PodQS1.bin", "030000", "030000", "800000", "800000", "FFFFFFFF", 8, 8, 6, 0},
         {.labels = &kLabelsNotValid, .firstShape = 1, .lastShape = 8,
          .swapWriteWhenPortOpen = true}},
        {13, "ZX-P7", kByte16BusKeepAlive, kLoaderP7,
         {.labels = &kLabelsP7, .firstShape = 1, .lastShape = 12, .externalFlashPage = true,
          .addressFieldMaxLength = 8, .acr0 = "8822"}},
        {14, "ZX-P2", kByte16, kLoaderP2, {.labels = &kLabelsP2, .firstShape = 1, .lastShape = 12}},
        {15, "ZX-P3", kByte16, kLoaderP2, {.labels = &kLabelsP2, .firstShape = 1, .lastShape = 12}},
        {16, "ZX-P9", kByte16Bus,
         {"brlp9.bin", "030000", "030000", "01000000", "01000000", "FFFFFFFF", 8, 8, 8, 0},
         {.labels = &kLabelsP9, .firstShape = 1, .lastShape = 20, .narrowLowShapes = true,
          .externalFlashPage = true, .dwordLabel = true, .addressFieldMaxLength = 8,
          .acr0 = "8820"}},
        {17, "Pod QS-2", kPodQs2,
         {"brlqs2.bin", "030000", "030000", "800000", "800000", "FFFFFFFF", 8, 8, 6, 0},
         {.labels = &kLabelsQs2, .firstShape = 1, .lastShape = 20, .narrowLowShapes = true,
          .externalFlashPage = true}},
        {18, "ZX-P1", kPacket16,
         {"brlp1.bin", "02FE00", "030000", "100000", "100000", "FFFFFFFF", 8, 8, 6, 0},
         {.labels = &kLabelsP1, .firstShape = 1, .lastShape = 12}},
        {19, "ZX-P5", kByte16Bus, kLoaderP7,
         {.labels = &kLabelsP7, .firstShape = 1, .lastShape = 12, .externalFlashPage = true,
          .addressFieldMaxLength = 8, .acr0 = "8822"}},
        {20, "ZX-P4", kByte16, kLoaderP2, {.labels = &kLabelsP2, .firstShape = 1, .lastShape = 12}},
        {21, "ZX-P8", kPacket512,
         {"brlp8.bin", "030000", "030000", "01000000", "01000000", "12345678", 8, 8, 8, 0},
         {.labels = &kLabelsP7, .firstShape = 1, .lastShape = 12, .addressFieldMaxLength = 8,
          .acr0 = "8822"}},
        {22, "ZX-P6", kByte16, kLoaderP7,
         {.labels = &kLabelsP7, .firstShape = 1, .lastShape = 12, .addressFieldMaxLength = 8,
          .acr0 = "8822"}},
    };
    return rows;
}

// clang-format on

// The DeviceType list in its own order, by code.
constexpr int kListCodes[] = {12, 0,  1,  3,  8,  2,  4,  9, 18, 14, 15,
                              20, 19, 22, 13, 21, 16, 17, 5, 6,  7,  11};
// Twenty-two entries: every table code appears exactly once, so DeviceListTexts finds a row for
// each.
constexpr int kListSize = sizeof kListCodes / sizeof kListCodes[0];

// Rates for the Baudrate list; the USB items ask for 300 and 600, which the
// adapter is set up to replace by 500000 and 923076.
constexpr int kPortRates[kBaudrateIndexCount] = {9600, 19200, 38400, 57600, 115200, 300, 600};
constexpr const char* kBaudrateTexts[kBaudrateIndexCount] = {
    "9600", "19200", "38400", "57600", "115200", "500000 USB", "923076 USB"};
// Returned by PortRateForBaudrateIndex for any index outside 0..6, including -1 for "no
// selection".
constexpr int kRateWithoutSelection = 38400;

// Baud-rate information for UClk 4, by Baudrate index.
constexpr uint32_t kBaudInfo16[kBaudrateIndexCount] = {0x09C3, 0x04E1, 0x0270, 0x01A0,
                                                       0x00D0, 0x002F, 0x0019};
// Eight-bit values indexed like kBaudInfo16; both tables hold the values for kReferenceUclk and
// are scaled for other UClk values.
constexpr uint32_t kBaudInfo8[kBaudrateIndexCount] = {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
constexpr const char* kBaudInfoAddress16 = "02FFFE";
constexpr const char* kBaudInfoAddress8 = "03FFF0";
// UClk for which the tables and the 9600 boot-ROM rate hold unscaled.
constexpr int kReferenceUclk = 4;

// Pod QS-1 swaps its boot ROM to the loader rate when this byte is written.
constexpr uint32_t kPodQs1SwapAddress = 0x000486;

}  // namespace

// Public access to the same static rows as Table().
const std::vector<DeviceRow>& DeviceRows() {
    return Table();
}

// Linear scan over the rows; nullptr for 10, for negative codes and for codes above 22.
const DeviceRow* FindDevice(int code) {
    for (const DeviceRow& row : Table()) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// Built once from kListCodes, so text i is the name of ListPositionToCode(i); for example position
// 0 gives "Pod QS-1" (code 12).
const std::vector<std::string>& DeviceListTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> list;
        for (int code : kListCodes) list.emplace_back(FindDevice(code)->name);
        return list;
    }();
    return texts;
}

std::optional<int> ListPositionToCode(int position) {
    // Positions outside 0..21, such as -1 for an empty selection, give no code.
    if (position < 0 || position >= kListSize) return std::nullopt;
    return kListCodes[position];
}

// Code 10 and unknown codes have no list position.
std::optional<int> CodeToListPosition(int code) {
    for (int i = 0; i < kListSize; ++i) {
        if (kListCodes[i] == code) return i;
    }
    return std::nullopt;
}

std::vector<std::string> BaudrateListTexts(bool usbRates) {
    // Without -USB the list ends after "115200", so indexes 5 and 6 cannot be chosen.
    const int count = usbRates ? kBaudrateIndexCount : kBaudrateIndexCountNoUsb;
    return std::vector<std::string>(kBaudrateTexts, kBaudrateTexts + count);
}

// Example: index 0 gives 9600, index 5 gives 300 (shown as "500000 USB"), -1 gives 38400.
int PortRateForBaudrateIndex(int index) {
    if (index < 0 || index >= kBaudrateIndexCount) return kRateWithoutSelection;
    return kPortRates[index];
}

// Example: UClk 4 gives 9600 and UClk 8 gives 19200; integer division rounds down, so UClk 3 gives
// 7200 and UClk 0 gives 0. Both pod rows return 2400 whatever the UClk.
int BootRomRate(const DeviceRow& row, int uclk) {
    if (row.boot.fixedRate != 0) return row.boot.fixedRate;
    return uclk * 9600 / kReferenceUclk;
}

// Scales the value stored for UClk 4 linearly with UClk and formats it as 4 or 2 hex digits,
// paired with the address for that form.
std::optional<BaudInfo> BaudInfoFor(BaudInfoForm form, int baudrateIndex, int uclk) {
    if (baudrateIndex < 0 || baudrateIndex >= kBaudrateIndexCount || uclk <= 0) {
        return std::nullopt;
    }
    const bool wide = form == BaudInfoForm::SixteenBit;
    // 64-bit arithmetic keeps the multiplication by a large UClk from overflowing before the range
    // check.
    uint64_t value = wide ? kBaudInfo16[baudrateIndex] : kBaudInfo8[baudrateIndex];
    // Example: 16-bit, index 0, UClk 8: 0x09C3 * 8 / 4 = 0x1386, giving "1386" at "02FFFE". The
    // division truncates, so UClk 5 gives 0x09C3 * 5 / 4 = 0x0C33.
    if (uclk != kReferenceUclk) value = value * static_cast<uint64_t>(uclk) / kReferenceUclk;
    // Example: 8-bit, index 6 (0x0A) with UClk 200 gives 500, above 0xFF, so nullopt instead of a
    // truncated byte.
    if (value > (wide ? 0xFFFFu : 0xFFu)) return std::nullopt;
    return BaudInfo{platform::formatHex(static_cast<uint32_t>(value), wide ? 4 : 2),
                    wide ? kBaudInfoAddress16 : kBaudInfoAddress8};
}

namespace {

// Runs before every row and also alone when the code has no row, so these values are what a code
// without a device shows.
void ApplyCommonResets(DeviceView& view) {
    view.shapeHint = "no blank check performed";
    for (int i = 0; i < kSectorShapeCount; ++i) {
        SectorShape& shape = view.shapes[i];
        const int number = i + 1;
        // Shapes 13..20 keep their designed height here.
        if (number <= 12) shape.height = 17;
        // Shapes 3..7 get no visibility here; without a row they stay as they were. With a row,
        // ApplyRow sets the visibility of all twenty shapes.
        if (number == 1 || number == 2 || number == 8) shape.visible = true;
        if (number >= 9) shape.visible = false;
    }
    view.externalFlashPage = false;
    view.addressFieldMaxLength = 6;
    view.patternMaxLength = 6;
    // The common resets show "000000" in the call-address field; only ApplyRow empties it.
    view.readAddress = view.progAddress = view.pattern = view.callAddress = "000000";
    view.label18Caption = "Bytes from";
}

// Overwrites the reset values field by field with the row's columns; acr0, baudInfo,
// selectBaudrateIndex and writeWhenPortOpen keep their reset state unless the row asks for them.
void ApplyRow(DeviceView& view, const DeviceRow& row, int baudrateIndex, int uclk) {
    view.row = &row;
    const LoaderSide& loader = row.loader;
    const PanelSide& panel = row.panel;
    view.loaderFile = loader.loaderFile;
    view.loadAddress = loader.loadAddress;
    view.bootRomCall = loader.callAddress;
    view.readAddress = loader.readAddress;
    view.progAddress = loader.progAddress;
    view.pattern = loader.pattern;
    view.patternMaxLength = loader.patternMaxLength;
    // Only wordDigits 8 selects the 32-bit caption; the table uses 4 and 8.
    view.progButtonCaption = loader.wordDigits == 8 ? "Prog 32Bit" : "Prog 16Bit";
    view.wordDigits = loader.wordDigits;
    view.addressDigits = loader.addressDigits;
    view.firstSectorNumber = loader.firstSectorNumber;

    // n runs 1..9 and 9 - n runs 8..0, so all nine labels are copied with the same top-down index
    // as the source.
    for (int n = 1; n <= kSectorLabelCount; ++n) {
        view.sectorLabelsTopDown[9 - n] = (*panel.labels)[9 - n];
    }
    for (int number = 1; number <= kSectorShapeCount; ++number) {
        SectorShape& shape = view.shapes[number - 1];
        // Example: ZX-K3 (3..7) hides Sec1, Sec2 and Sec8..Sec20 and shows Sec3..Sec7.
        shape.visible = number >= panel.firstShape && number <= panel.lastShape;
        // Overrides the height 17 set by the common resets for Sec1..Sec8; Sec9..Sec12 keep 17.
        if (panel.narrowLowShapes && number <= 8) shape.height = 9;
    }
    view.externalFlashPage = panel.externalFlashPage;
    view.label18Caption = panel.dwordLabel ? "dword from" : "Bytes from";
    view.addressFieldMaxLength = panel.addressFieldMaxLength;
    if (panel.acr0) view.acr0 = panel.acr0;

    int rateIndex = baudrateIndex;
    // A row that selects an index uses it for its own baud information in place of the caller's;
    // example: external flash 1MB uses index 2.
    if (panel.selectsBaudrateIndex >= 0) {
        rateIndex = panel.selectsBaudrateIndex;
        view.selectBaudrateIndex = rateIndex;
    }
    // Eight-bit rows get baud information only if they select an index; example: external flash
    // 1MB at UClk 4 gives "06" at "03FFF0". The other eight-bit rows leave the field alone.
    if (row.boot.baudInfoForm == BaudInfoForm::SixteenBit || view.selectBaudrateIndex) {
        view.baudInfo = BaudInfoFor(row.boot.baudInfoForm, rateIndex, uclk);
    }
    // Both call-address fields end empty: the row writes FFCall_AddrEdit and
    // then empties its mirror Edit17.
    view.callAddress.clear();
    if (panel.swapWriteWhenPortOpen) {
        // Only rows with swapWriteWhenPortOpen get this write; it writes one zero byte to
        // kPodQs1SwapAddress.
        view.writeWhenPortOpen = BootRomSwapWrite{kPodQs1SwapAddress, {0x00}, "Write byte"};
    }
}

}  // namespace

// Without a code, or with code 10, the view holds only the common resets and row stays nullptr.
DeviceView ComputeDeviceView(std::optional<int> code, int baudrateIndex, int uclk) {
    DeviceView view;
    ApplyCommonResets(view);
    const DeviceRow* row = code ? FindDevice(*code) : nullptr;
    if (row) ApplyRow(view, *row, baudrateIndex, uclk);
    return view;
}

// Uses the caller's Baudrate index, not a row's selectsBaudrateIndex, and ignores whether the row
// is eight-bit; both can make it differ from DeviceView::baudInfo.
std::optional<BaudInfo> ComputeBaudrateChange(std::optional<int> code, int baudrateIndex,
                                              int uclk) {
    const DeviceRow* row = code ? FindDevice(*code) : nullptr;
    if (!row) return std::nullopt;
    return BaudInfoFor(row->boot.baudInfoForm, baudrateIndex, uclk);
}

// Both parts get the same arguments; the baudInfo field comes before the view, matching
// BaudrateChange running before DeviceTypeSet.
DeviceTypeChangeResult ComputeDeviceTypeChange(std::optional<int> code, int baudrateIndex,
                                               int uclk) {
    return {ComputeBaudrateChange(code, baudrateIndex, uclk),
            ComputeDeviceView(code, baudrateIndex, uclk)};
}

}  // namespace chipwright
