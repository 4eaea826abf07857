/*
 * Keeps the whole file in a SimpleIni document held through Impl. The constructor and reload fill
 * it from disk, reads look values up in memory, and every write or erase changes the document and
 * then rewrites the whole file through save. Integers and booleans are stored and read as decimal
 * text.
 */
#include "ini_file.h"

#include "text_format.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <sys/stat.h>

namespace platform {

struct IniFile::Impl {
    // Case-insensitive names, multiline off, duplicate keys off: the private-profile rules.
    CSimpleIniA ini{false, false, false};
};

IniFile::IniFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    // Written lines take the form "key=value", with no blanks around the equals sign.
    impl_->ini.SetSpaces(false);
    reload();
}

IniFile::~IniFile() = default;

bool IniFile::exists() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void IniFile::reload() {
    // Reset first, so keys of an earlier load do not survive a file that has since lost them; with
    // no file, every read gives its fallback.
    impl_->ini.Reset();
    if (exists()) impl_->ini.LoadFile(path_.c_str());
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return v ? std::string(v) : fallback;
}

long IniFile::readInteger(const std::string& section, const std::string& key, long fallback) const {
    const char* v = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v) return fallback;
    return static_cast<long>(parseIntOr(v, fallback));
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
    // The fallback goes in as 1 or 0, so any nonzero integer reads as true and an unparsable value
    // keeps the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    // A negative result means the document refused the value; the file is then left as it was.
    if (impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0) return false;
    return save();
}

bool IniFile::writeInteger(const std::string& section, const std::string& key, long value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::sectionExists(const std::string& section) const {
    return impl_->ini.GetSection(section.c_str()) != nullptr;
}

std::vector<std::string> IniFile::sectionKeys(const std::string& section) const {
    CSimpleIniA::TNamesDepend keys;
    impl_->ini.GetAllKeys(section.c_str(), keys);
    // GetAllKeys gives no set order; LoadOrder restores the order of the file, with keys added
    // since at the end.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& k : keys) out.emplace_back(k.pItem);
    return out;
}

bool IniFile::eraseKey(const std::string& section, const std::string& key) {
    // Delete reports false when nothing was removed, so there is nothing to write.
    if (!impl_->ini.Delete(section.c_str(), key.c_str())) return true;
    return save();
}

bool IniFile::eraseSection(const std::string& section) {
    impl_->ini.Delete(section.c_str(), nullptr);
    return save();
}

bool IniFile::save() {
    // False here means the file is written without a UTF-8 signature.
    return impl_->ini.SaveFile(path_.c_str(), false) >= 0;
}

}  // namespace platform
