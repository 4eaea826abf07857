#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chipwright {

// DeviceCode 0..22; 10 has no device.
constexpr int kDeviceCodeCount = 23;
constexpr int kNoDeviceCode = 10;

enum class BootRomKind { ByteCommand, Packet };
// Form of the baud-rate information written with Write Byte.
enum class BaudInfoForm { EightBit, SixteenBit };

using SectorLabels = std::array<const char*, 9>;  // Label_S9 (top) .. Label_S1 (bottom)

// Boot-ROM columns of a row.
struct BootRomSide {
    BootRomKind kind = BootRomKind::ByteCommand;
    int packetBlockSize = 0;     // bytes per write packet of a file (packet boot ROM)
    int fixedRate = 0;           // 0: UClk x 9600 / 4
    bool identification = true;  // GetChipID runs after connecting
    BaudInfoForm baudInfoForm = BaudInfoForm::EightBit;
    bool twoByteWriteByte = false;
    bool busRegistersBeforeWriteByte = false;
    bool keepAlive = false;
};

// Loader and flash-loader columns of a row.
struct LoaderSide {
    const char* loaderFile = "";
    const char* loadAddress = "";
    const char* callAddress = "";
    const char* readAddress = "";
    const char* progAddress = "";
    const char* pattern = "";
    int patternMaxLength = 0;
    int wordDigits = 0;  // 4: "Prog 16Bit", 8: "Prog 32Bit"
    int addressDigits = 6;
    int firstSectorNumber = 0;
};

// Window columns of a row: sector display and the odd settings.
struct PanelSide {
    const SectorLabels* labels = nullptr;
    int firstShape = 1;  // Sec<first>..Sec<last> shown, the others hidden
    int lastShape = 7;
    bool narrowLowShapes = false;  // Sec1..Sec8 9 pixels high instead of 17
    bool externalFlashPage = false;
    bool dwordLabel = false;  // Label18 "dword from" instead of "Bytes from"
    int addressFieldMaxLength = 6;
    const char* acr0 = nullptr;     // bus register ACR0 preset
    int selectsBaudrateIndex = -1;  // row also selects a loader rate
    bool swapWriteWhenPortOpen = false;
};

// One row of the device table: everything that differs between the devices.
struct DeviceRow {
    int code = 0;
    const char* name = "";
    BootRomSide boot;
    LoaderSide loader;
    PanelSide panel;
};

// The row of a code, or nullptr for 10 and codes outside 0..22.
const DeviceRow* FindDevice(int code);
const std::vector<DeviceRow>& DeviceRows();

// The DeviceType list: its texts in list order, and the two maps.
const std::vector<std::string>& DeviceListTexts();
std::optional<int> ListPositionToCode(int position);
std::optional<int> CodeToListPosition(int code);

// Baudrate list ("Prog Baudrate").
constexpr int kBaudrateIndexCount = 7;       // with the two USB items
constexpr int kBaudrateIndexCountNoUsb = 5;  // without them
std::vector<std::string> BaudrateListTexts(bool usbRates);
// Rate given to the port for a list index; -1 (no selection) gives 38400.
// The USB items ask for 300 and 600, which the adapter replaces.
int PortRateForBaudrateIndex(int index);
// Boot-ROM rate of a device: fixed for the pods, else UClk x 9600 / 4.
int BootRomRate(const DeviceRow& row, int uclk);

// Baud-rate information for Write Byte: value text and address text.
struct BaudInfo {
    std::string value;    // "09C3" / "04"
    std::string address;  // "02FFFE" / "03FFF0"
};
// BaudrateChange: nullopt when no rate is selected, UClk is not positive or the
// scaled value no longer fits its form (it would be sent wrong).
std::optional<BaudInfo> BaudInfoFor(BaudInfoForm form, int baudrateIndex, int uclk);

constexpr int kSectorShapeCount = 20;
constexpr int kSectorLabelCount = 9;

struct SectorShape {
    std::optional<bool> visible;  // nullopt: left as it is
    std::optional<int> height;    // pixels; nullopt: left as designed
};

// A boot-ROM write the window runs after applying a row (code 12 with the port open).
struct BootRomSwapWrite {
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    std::string statusText;  // status bar panel 0
};

// What DeviceTypeSet shows for a device code; the window applies it as is.
struct DeviceView {
    const DeviceRow* row = nullptr;  // nullptr: only the common resets

    // Page "BootROM_Functions". Empty optional: field left as it is.
    std::optional<std::string> loaderFile;   // BootRomWriteFile_FileEdit
    std::optional<std::string> loadAddress;  // BootRomWriteFile_AddrEdit
    std::optional<std::string> bootRomCall;  // BootRomCall_AddrEdit
    std::optional<BaudInfo> baudInfo;        // BootRomWriteByte_ByteEdit / _AddrEdit

    // Page "Flash_Functions".
    std::string readAddress;  // FFRead_AddrEdit
    std::string progAddress;  // FFProgWord_AddrEdit
    std::string pattern;      // FFProgWord_PatternEdit
    int patternMaxLength = 6;
    int addressFieldMaxLength = 6;  // FFCall_AddrEdit, FFRead_AddrEdit, FFProgWord_AddrEdit
    std::optional<std::string> progButtonCaption;  // FFProgWordButton
    // FFCall_AddrEdit and its mirror Edit17. A call address from -C is kept by
    // the caller and put back after this.
    std::string callAddress;

    std::array<std::string, kSectorLabelCount> sectorLabelsTopDown;  // Label_S9..Label_S1
    std::array<SectorShape, kSectorShapeCount> shapes;               // Sec1..Sec20
    std::string shapeHint;

    bool externalFlashPage = false;
    std::string label18Caption;
    std::optional<std::string> acr0;
    std::optional<int> selectBaudrateIndex;  // row also selects a loader rate
    std::optional<BootRomSwapWrite> writeWhenPortOpen;

    std::optional<int> wordDigits;
    std::optional<int> addressDigits;
    std::optional<int> firstSectorNumber;

    // Label_Sn for n = 1..9.
    const std::string& sectorLabel(int n) const { return sectorLabelsTopDown[9 - n]; }
};

// DeviceTypeSet: the common resets, then the row of the code (if it has one).
DeviceView ComputeDeviceView(std::optional<int> code, int baudrateIndex, int uclk);
// DeviceTypeChange: BaudrateChange, then DeviceTypeSet.
struct DeviceTypeChangeResult {
    std::optional<BaudInfo> baudInfo;  // from BaudrateChange (before the row)
    DeviceView view;
};
DeviceTypeChangeResult ComputeDeviceTypeChange(std::optional<int> code, int baudrateIndex,
                                               int uclk);
// BaudrateChange for the selected code (nullopt without a device).
std::optional<BaudInfo> ComputeBaudrateChange(std::optional<int> code, int baudrateIndex, int uclk);

}  // namespace chipwright
