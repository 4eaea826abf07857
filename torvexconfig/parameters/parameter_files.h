#pragma once

#include "parameter_form.h"
#include "platform/status.h"

#include <string>

namespace torvex {

// Parameter files (".Q7x", ini text): saving marks with "**" every setting
// that differs from the factory defaults of defaultConf.ini; loading fills
// the form without sending anything.
class ParameterFiles {
public:
    static constexpr const char* kDefaultsFileName = "defaultConf.ini";
    static constexpr const char* kExtension = "Q7x";
    static constexpr const char* kMark = "**";
    // The status bar after loading, until the set is sent.
    static constexpr const char* kNotActual = "DATA IN TORQUEMETER IS NOT ACTUELL";
    static constexpr const char* kWriteQuestion = "Write new values to the torquemter?";

    explicit ParameterFiles(ParameterForm& form) : form_(form) {}

    // defaultConf.ini beside the program file.
    static std::string defaultsPath();

    // hardwareCode decides whether range 2's alarm limits are saved. Keys
    // of an existing file that this save does not write stay.
    platform::Status save(const std::string& path, const std::string& defaultsPath,
                          const std::string& hardwareCode) const;
    // Plain keys only; missing keys take their defaults. A selector holds
    // an entry index or, as saving writes it, an entry text. A file that
    // does not exist changes nothing.
    platform::Status load(const std::string& path);

private:
    ParameterForm& form_;
};

}  // namespace torvex
