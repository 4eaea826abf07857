/*
 * Builds the map from COM numbers to device paths and answers lookups and messages from it.
 * fromEnvironment chooses the source: a non-empty COMPORTS variable goes to parse, else an
 * existing comports.ini in the settings directory goes to fromIni, else the default rule. parse
 * and fromIni fill entries_, keep unreadable entries in malformed_, and mark the map explicit.
 * devicePath and explain then branch on explicit_: an explicit map answers only for the numbers it
 * lists, while the default derives /dev/ttyS<n-1> for numbers 1 to 255.
 */
#include "com_map.h"

#include "ini_file.h"
#include "paths.h"
#include "text_format.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {
// COM numbers beyond this are not formed by either program.
constexpr int kHighestComNumber = 255;

// Accepts "COM3", "com3" or "3" alike: the prefix is compared without case and dropped only when
// something follows it. Numbers outside 1..255 give nullopt, so such entries end up in malformed.
std::optional<int> comNumberOf(const std::string& key) {
    std::string k = trim(key);
    if (k.size() > 3 && equalsIgnoreCase(k.substr(0, 3), "COM")) k = k.substr(3);
    auto n = parseInt(k);
    if (!n || *n < 1 || *n > kHighestComNumber) return std::nullopt;
    return static_cast<int>(*n);
}
}  // namespace

ComPortMap ComPortMap::parse(const std::string& text) {
    ComPortMap map;
    map.explicit_ = true;
    map.source_ = Source::Environment;
    std::stringstream in(text);
    std::string entry;
    // Entries are split on ';' and blank ones are skipped, e.g. after a trailing ';'. An entry
    // with no '=', a bad number or an empty path is kept trimmed in malformed. A repeated number
    // keeps the last path: "1=/a;1=/b" maps COM1 to /b.
    while (std::getline(in, entry, ';')) {
        if (trim(entry).empty()) continue;
        const auto eq = entry.find('=');
        auto n = eq == std::string::npos ? std::nullopt : comNumberOf(entry.substr(0, eq));
        std::string path = eq == std::string::npos ? "" : trim(entry.substr(eq + 1));
        if (n && !path.empty())
            map.entries_[*n] = path;
        else
            map.malformed_.push_back(trim(entry));
    }
    return map;
}

ComPortMap ComPortMap::fromIni(const std::string& path) {
    ComPortMap map;
    map.explicit_ = true;
    map.source_ = Source::IniFile;
    map.iniPath_ = path;
    IniFile ini(path);
    // A key that is no COM number, or has an empty value, is kept as "key=value" so messages can
    // show it as written.
    for (const std::string& key : ini.sectionKeys("COMPORTS")) {
        auto n = comNumberOf(key);
        std::string device = trim(ini.readString("COMPORTS", key, ""));
        if (n && !device.empty())
            map.entries_[*n] = device;
        else
            map.malformed_.push_back(key + "=" + device);
    }
    return map;
}

ComPortMap ComPortMap::fromEnvironment(const std::string& settingsDir) {
    // A COMPORTS that is set but empty counts as unset, so the ini file or the default rule still
    // applies.
    if (const char* env = std::getenv("COMPORTS"); env && *env) return parse(env);
    const std::string ini = joinPath(settingsDir, "comports.ini");
    if (fileExists(ini)) return fromIni(ini);
    return defaults();
}

std::optional<std::string> ComPortMap::devicePath(int comNumber) const {
    // An explicit map is complete: a number it does not list has no port, even if /dev/ttyS<n-1>
    // exists.
    if (explicit_) {
        auto it = entries_.find(comNumber);
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    if (comNumber < 1 || comNumber > kHighestComNumber) return std::nullopt;
    // COM1 gives /dev/ttyS0 and COM3 gives /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

std::string ComPortMap::sourceText() const {
    switch (source_) {
        case Source::Environment:
            return "COMPORTS";
        case Source::IniFile:
            return iniPath_;
        case Source::Default:
            break;
    }
    return "the default rule";
}

std::string ComPortMap::explain(int comNumber) const {
    const std::string com = "COM" + std::to_string(comNumber);
    if (!explicit_) {
        const auto path = devicePath(comNumber);
        return com + (path ? " is " + *path : std::string(" is no port")) +
               " (COMn is /dev/ttyS<n-1>; set COMPORTS or comports.ini to change it)";
    }
    const auto path = devicePath(comNumber);
    if (!path)
        return com + " is not named in " + sourceText() + ", which lists every port there is";
    return com + " is " + *path + " (from " + sourceText() + ")";
}

}  // namespace platform
