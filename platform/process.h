#pragma once

#include "status.h"

#include <string>
#include <vector>

namespace platform {

// Starts other programs: the system's in the programs, a recorder in tests.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts program with arguments (no shell in between) and does not wait
    // for it; it keeps running when we end. Fails when it could not start.
    virtual Status startDetached(const std::string& program,
                                 const std::vector<std::string>& arguments) = 0;
};

class SystemProcessStarter : public ProcessStarter {
public:
    Status startDetached(const std::string& program,
                         const std::vector<std::string>& arguments) override;
};

}  // namespace platform
