#pragma once

#include <string>

namespace platform {

// Directory of the running program file.
std::string programDir();
// Where files kept "in the program directory" live: there when writable,
// else the user's configuration directory for appName (created on demand).
std::string settingsDir(const std::string& appName);
std::string joinPath(const std::string& dir, const std::string& name);
bool fileExists(const std::string& path);

}  // namespace platform
