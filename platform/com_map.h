#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How COM numbers become device paths; one rule for both programs:
// 1. the environment variable COMPORTS, e.g. "1=/dev/ttyUSB0;3=/tmp/stator-tty";
// 2. else the file comports.ini in the settings directory, section [COMPORTS],
//    lines such as "COM1=/dev/ttyUSB0";
// 3. else COMn is /dev/ttyS<n-1>.
// An explicit map (1 or 2) is complete: COM numbers it does not name do not exist.
class ComPortMap {
public:
    enum class Source { Default, Environment, IniFile };

    static ComPortMap fromEnvironment(const std::string& settingsDir);
    static ComPortMap defaults() { return ComPortMap(); }
    // Parses the COMPORTS form; malformed entries are skipped.
    static ComPortMap parse(const std::string& text);
    static ComPortMap fromIni(const std::string& path);

    std::optional<std::string> devicePath(int comNumber) const;
    bool isExplicit() const { return explicit_; }
    const std::map<int, std::string>& entries() const { return entries_; }
    Source source() const { return source_; }
    // Where the map came from, for messages: "COMPORTS", the ini file's path,
    // or the default rule.
    std::string sourceText() const;
    // Entries that were skipped because they could not be read, as written.
    const std::vector<std::string>& malformed() const { return malformed_; }
    // One line saying where COMn leads and by which rule, e.g.
    // "COM3 is /dev/ttyS2 (COMn is /dev/ttyS<n-1>; set COMPORTS or comports.ini to change it)".
    std::string explain(int comNumber) const;

private:
    bool explicit_ = false;
    Source source_ = Source::Default;
    std::string iniPath_;
    std::map<int, std::string> entries_;
    std::vector<std::string> malformed_;
};

}  // namespace platform
