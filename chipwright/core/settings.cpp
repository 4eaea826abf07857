/*
 * Maps the settings file to ChipwrightSettings and back. ReadSettings reads each section with its
 * default, checks both directories against programDir and applies the ONLINE and RESET keys on top
 * of the caller's signal lines. WriteSettings writes every key back, normalising the baud rate
 * index and device code first. The EFLASH section has its own reader and writer, which use the
 * same key names and the texts TRUE and FALSE, so a written file reads back to the same values.
 */
#include "chipwright/core/settings.h"

#include "chipwright/core/device_table.h"
#include "platform/ini_file.h"

#include <filesystem>
#include <system_error>

namespace chipwright {

namespace {

// The error_code overload keeps a missing or unreadable path from throwing; any error, and an
// empty path, count as not a directory and give the fallback.
std::string ExistingDirOr(const std::string& path, const std::string& fallback) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) ? path : fallback;
}

// "NONE", "RTS", "DTR" are tested in this order and every one found is
// applied, so a value holding two names ends with the later one.
template <typename Apply>
void ApplySignalValue(const std::string& value, Apply apply) {
    // Matching is by case-sensitive substring, so "rts", or any value without one of the names,
    // never calls apply and leaves the caller's line as it was.
    if (value.find("NONE") != std::string::npos) apply(kLineNone);
    if (value.find("RTS") != std::string::npos) apply(kLineRts);
    if (value.find("DTR") != std::string::npos) apply(kLineDtr);
}

// Key("CS", 3) gives "CS3"; the loops below use n from 0 to kChipSelectCount - 1.
std::string Key(const char* name, int n) {
    return name + std::to_string(n);
}

// Each missing key is unchecked or empty on its own. (Taking the previous
// key's value as default would let a lone ENABLE=TRUE check every chip select
// and every chip-erase box.)
ExtFlashSettings ReadExtFlash(const platform::IniFile& ini) {
    ExtFlashSettings ext;
    const char* section = "EFLASH";
    // Only the exact text "TRUE" checks a box; "true", "1" or the empty default leave it
    // unchecked.
    ext.enable = ini.readString(section, "ENABLE", "") == "TRUE";
    for (int n = 0; n < kChipSelectCount; ++n) {
        ext.chipSelect[n] = ini.readString(section, Key("CS", n), "") == "TRUE";
    }
    for (int n = 0; n < kChipSelectCount; ++n) {
        ext.chipErase[n] = ini.readString(section, Key("CE", n), "") == "TRUE";
    }
    for (int n = 0; n < kChipSelectCount; ++n)
        ext.asr[n] = ini.readString(section, Key("ASR", n), "");
    for (int n = 0; n < kChipSelectCount; ++n)
        ext.acr[n] = ini.readString(section, Key("ACR", n), "");
    for (int n = 0; n < kChipSelectCount; ++n)
        ext.awr[n] = ini.readString(section, Key("AWR", n), "");
    return ext;
}

const char* TrueFalse(bool on) {
    return on ? "TRUE" : "FALSE";
}

// ok &= keeps writing after one key fails; the result is false when any write failed.
bool WriteExtFlash(platform::IniFile& ini, const ExtFlashSettings& ext) {
    const char* section = "EFLASH";
    bool ok = ini.writeString(section, "ENABLE", TrueFalse(ext.enable));
    for (int n = 0; n < kChipSelectCount; ++n) {
        ok &= ini.writeString(section, Key("CS", n), TrueFalse(ext.chipSelect[n]));
    }
    for (int n = 0; n < kChipSelectCount; ++n) {
        ok &= ini.writeString(section, Key("CE", n), TrueFalse(ext.chipErase[n]));
    }
    for (int n = 0; n < kChipSelectCount; ++n)
        ok &= ini.writeString(section, Key("ASR", n), ext.asr[n]);
    for (int n = 0; n < kChipSelectCount; ++n)
        ok &= ini.writeString(section, Key("AWR", n), ext.awr[n]);
    for (int n = 0; n < kChipSelectCount; ++n)
        ok &= ini.writeString(section, Key("ACR", n), ext.acr[n]);
    return ok;
}

}  // namespace

ChipwrightSettings ReadSettings(const platform::IniFile& ini, const std::string& programDir,
                                SignalLines lines) {
    ChipwrightSettings s;
    s.progFile = ini.readString("PROGFILE", "Name", "");
    s.workPath = ExistingDirOr(ini.readString("PROGFILE", "WORKPATH", programDir), programDir);
    s.userPath = ExistingDirOr(ini.readString("PROGFILE", "USERPATH", programDir), programDir);

    s.resetTime = ini.readString("SIGNAL", "RESET_TIME", "10");
    // ONLINE is applied before RESET, so RESET wins a clash: with ONLINE=RTS and RESET=RTS, online
    // first takes RTS, then reset takes it and online drops to none.
    ApplySignalValue(ini.readString("SIGNAL", "ONLINE", "NONE"),
                     [&](int line) { SetOnlineState(lines, line); });
    ApplySignalValue(ini.readString("SIGNAL", "RESET", "NONE"),
                     [&](int line) { SetResetState(lines, line); });
    s.lines = lines;

    s.attempts = ini.readString("CONFIG", "ATTEMPTS", "30");
    s.comPort = ini.readString("CONFIG", "COM", "1");
    s.usbBaudrates = ini.readInteger("CONFIG", "USB_BAUDRATES", 0) != 0;
    s.blockTransfer = ini.readInteger("CONFIG", "BLOCK_TRANSFER", 1) != 0;
    s.baudrateIndex = static_cast<int>(ini.readInteger("PORT", "Baudrate", 0));
    s.deviceCode = static_cast<int>(ini.readInteger("DEVICE", "ID", 0));
    s.extFlash = ReadExtFlash(ini);
    return s;
}

platform::Status WriteSettings(platform::IniFile& ini, const ChipwrightSettings& s) {
    bool ok = ini.writeString("PROGFILE", "Name", s.progFile);
    ok &= ini.writeString("PROGFILE", "WORKPATH", s.workPath);
    ok &= ini.writeString("PROGFILE", "USERPATH", s.userPath);
    ok &= ini.writeString("SIGNAL", "RESET_TIME", s.resetTime);
    ok &= ini.writeString("SIGNAL", "ONLINE", SignalLineName(s.lines.online));
    ok &= ini.writeString("SIGNAL", "RESET", SignalLineName(s.lines.reset));
    ok &= ini.writeString("CONFIG", "ATTEMPTS", s.attempts);
    ok &= ini.writeString("CONFIG", "COM", s.comPort);
    ok &= ini.writeInteger("CONFIG", "USB_BAUDRATES", s.usbBaudrates ? 1 : 0);
    ok &= ini.writeInteger("CONFIG", "BLOCK_TRANSFER", s.blockTransfer ? 1 : 0);
    // Every negative index is stored as -1, the value that means no selection.
    ok &= ini.writeInteger("PORT", "Baudrate", s.baudrateIndex < 0 ? -1 : s.baudrateIndex);
    // A code with no list position is written as kNoDeviceCode, so the file does not keep a code
    // the device list cannot show.
    const bool hasDevice = CodeToListPosition(s.deviceCode).has_value();
    ok &= ini.writeInteger("DEVICE", "ID", hasDevice ? s.deviceCode : kNoDeviceCode);
    ok &= WriteExtFlash(ini, s.extFlash);
    if (!ok) return platform::Status::failed("unable to write " + ini.path());
    return platform::Status::done();
}

int StartupBaudrateIndex(int index, bool usbRates) {
    // The range check comes first, so an index outside the full list gives -1 even with USB rates
    // off; only an index past the shorter list but inside the full one is moved to the shorter
    // list's last entry.
    if (index < 0 || index >= kBaudrateIndexCount) return -1;
    if (!usbRates && index >= kBaudrateIndexCountNoUsb) return kBaudrateIndexCountNoUsb - 1;
    return index;
}

}  // namespace chipwright
