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

    explicit ParameterFiles(ParameterForm& form) : form_(form) {}

    // hardwareCode decides whether range 2's alarm limits are saved.
    platform::Status save(const std::string& path, const std::string& defaultsPath,
                          const std::string& hardwareCode) const;
    // Missing keys take their defaults.
    platform::Status load(const std::string& path);

private:
    ParameterForm& form_;
};

}  // namespace torvex
