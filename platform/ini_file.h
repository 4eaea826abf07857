#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Windows private-profile semantics: section and key names are
// case-insensitive, keys may hold blanks and "**", a write replaces the value
// in place and keeps the order, new keys are appended to their section, and
// every write reaches the file at once.
class IniFile {
public:
    explicit IniFile(std::string path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& path() const { return path_; }
    bool exists() const;

    std::string readString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // A value that is not a decimal integer gives the fallback.
    long readInteger(const std::string& section, const std::string& key, long fallback) const;
    bool readBool(const std::string& section, const std::string& key, bool fallback) const;

    // False when the file could not be written.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    bool writeInteger(const std::string& section, const std::string& key, long value);
    bool writeBool(const std::string& section, const std::string& key, bool value);

    // True also when there was no such key; false when the file could not be written.
    bool eraseKey(const std::string& section, const std::string& key);

    bool sectionExists(const std::string& section) const;
    std::vector<std::string> sectionKeys(const std::string& section) const;
    bool eraseSection(const std::string& section);

    // Re-reads the file (another program may have changed it).
    void reload();

private:
    struct Impl;
    bool save();

    std::string path_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
