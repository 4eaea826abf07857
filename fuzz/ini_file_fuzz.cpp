// Settings files: the private-profile reader over any file content, a write
// into it, and the programmer's settings read back after writing them.
#include "chipwright/core/device_table.h"
#include "chipwright/core/settings.h"
#include "fuzz/fuzz_check.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One file per fuzzing process, rewritten for every input; scripts/run-fuzz.sh
// points TMPDIR into the build tree, so none is left in /tmp.
const std::string& scratchFile() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/ini_file_fuzz." +
               std::to_string(::getpid()) + ".ini";
    }();
    return path;
}

void writeFile(const std::string& content) {
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out << content;
}

// A name a settings file can hold: letters, digits, blanks, "*", "_", "." and
// "-", no blank at either end; never empty.
std::string iniName(FuzzedDataProvider& data) {
    static const std::string allowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 *_.-";
    std::string name;
    for (char c : data.ConsumeRandomLengthString(16)) {
        name += allowed[static_cast<unsigned char>(c) % allowed.size()];
    }
    name = platform::trim(name);
    return name.empty() ? "Key" : name;
}

// A value: printable characters, no blank at either end (the reader trims).
std::string iniValue(FuzzedDataProvider& data) {
    std::string value;
    for (char c : data.ConsumeRandomLengthString(32)) {
        value += static_cast<char>(' ' + static_cast<unsigned char>(c) % 95);
    }
    return platform::trim(value);
}

// A write replaces its key and leaves every other key of the section as it was.
void checkWriteKeepsTheRest(FuzzedDataProvider& data) {
    const std::string section = iniName(data);
    const std::string key = iniName(data);
    const std::string value = iniValue(data);
    const long number = data.ConsumeIntegral<long>();

    platform::IniFile ini(scratchFile());
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& k : ini.sectionKeys(section)) {
        if (!platform::equalsIgnoreCase(k, key) && !platform::equalsIgnoreCase(k, "Number")) {
            before.emplace_back(k, ini.readString(section, k, "\x01missing"));
        }
    }
    FUZZ_CHECK(ini.writeString(section, key, value));
    FUZZ_CHECK(ini.writeInteger(section, "Number", number));

    platform::IniFile reread(scratchFile());
    FUZZ_CHECK(reread.readString(section, key, "\x01missing") == value);
    FUZZ_CHECK(reread.readInteger(section, "Number", number == 0 ? 1 : 0) == number);
    for (const auto& [k, v] : before) FUZZ_CHECK(reread.readString(section, k, "\x01missing") == v);
}

bool sameSettings(const chipwright::ChipwrightSettings& a,
                  const chipwright::ChipwrightSettings& b) {
    const auto& x = a.extFlash;
    const auto& y = b.extFlash;
    return a.progFile == b.progFile && a.workPath == b.workPath && a.userPath == b.userPath &&
           a.resetTime == b.resetTime && a.lines.online == b.lines.online &&
           a.lines.reset == b.lines.reset && a.attempts == b.attempts && a.comPort == b.comPort &&
           a.usbBaudrates == b.usbBaudrates && a.blockTransfer == b.blockTransfer &&
           a.baudrateIndex == b.baudrateIndex && a.deviceCode == b.deviceCode &&
           x.enable == y.enable && x.chipSelect == y.chipSelect && x.chipErase == y.chipErase &&
           x.asr == y.asr && x.acr == y.acr && x.awr == y.awr;
}

// Settings read from any file survive being written and read again, apart
// from what writing normalises (no selection, no device).
void checkSettingsRoundTrip() {
    const std::string programDir = "/nonexistent-program-dir";
    platform::IniFile ini(scratchFile());
    chipwright::ChipwrightSettings first = chipwright::ReadSettings(ini, programDir);
    FUZZ_CHECK(chipwright::WriteSettings(ini, first));

    platform::IniFile reread(scratchFile());
    const chipwright::ChipwrightSettings second = chipwright::ReadSettings(reread, programDir);
    if (first.baudrateIndex < 0) first.baudrateIndex = -1;
    if (!chipwright::CodeToListPosition(first.deviceCode))
        first.deviceCode = chipwright::kNoDeviceCode;
    FUZZ_CHECK(sameSettings(first, second));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const std::string content = data.ConsumeRandomLengthString(4096);

    writeFile(content);
    checkSettingsRoundTrip();
    writeFile(content);
    checkWriteKeepsTheRest(data);
    return 0;
}
