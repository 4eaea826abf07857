#pragma once

#include <string>

namespace torvex {

// The service password is kept only as an argon2id hash (libsodium's
// crypto_pwhash_str format) in the program's settings file, so the clear
// text is neither in the program nor in its files.
struct ServicePassword {
    static constexpr const char* kFileName = "TorvexConfig.ini";
    static constexpr const char* kSection = "Service";
    static constexpr const char* kKey = "PasswordHash";
    // The hash of the factory password, made once with crypto_pwhash_str.
    static constexpr const char* kDefaultHash =
        "$argon2id$v=19$m=65536,t=2,p=1$240ATiJxtVZlDHy5FNfenw$"
        "ut0MUKaGj+tk/ste36jKcV+D6OfHJWd+mquWY7N86Pk";

    // The hash the settings file holds, or the default one.
    static std::string storedHash(const std::string& settingsDir);
    // True only when answer is exactly the password behind hash; a hash
    // that is not a valid argon2 string matches nothing.
    static bool matches(const std::string& hash, const std::string& answer);
    // A new hash of password, for the settings file; empty on failure.
    static std::string makeHash(const std::string& password);
};

}  // namespace torvex
