#include "service_password.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text_format.h"

#include <sodium.h>

namespace torvex {

namespace {
bool sodiumReady() {
    // sodium_init is safe to call again; it fails only without a random source.
    return sodium_init() >= 0;
}
}  // namespace

std::string ServicePassword::storedHash(const std::string& settingsDir) {
    const platform::IniFile ini(platform::joinPath(settingsDir, kFileName));
    const std::string hash = platform::trim(ini.readString(kSection, kKey, ""));
    return hash.empty() ? kDefaultHash : hash;
}

bool ServicePassword::matches(const std::string& hash, const std::string& answer) {
    // The verifier reads a zero-terminated string of bounded length.
    if (!sodiumReady() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), answer.data(), answer.size()) == 0;
}

std::string ServicePassword::makeHash(const std::string& password) {
    if (!sodiumReady()) return {};
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

}  // namespace torvex
