#pragma once

#include "platform/process.h"
#include "platform/status.h"

#include <string>

namespace torvex {

// The firmware update hand-over: a one-line batch file that starts the flash
// programmer in automatic mode on the stator's port, run by the shell and not
// waited for. Nothing comes back from the programmer.
class FirmwareUpdate {
public:
    // The programmer and the batch file live in this folder beside the program.
    static constexpr const char* kFlashFolder = "flash";
    static constexpr const char* kBatchName = "flashokv.bat";
    static constexpr const char* kProgrammerName = "chipwright";
    // Selects the stator's microcontroller in the programmer's device table.
    static constexpr const char* kDeviceOption = "-D8";
    // The batch file is a shell script; the system shell runs it.
    static constexpr const char* kShell = "/bin/sh";
    static constexpr const char* kFileFilter = "Update files (*.mhx)";

    // programDir: the folder of the running program. spareDir: where the batch
    // file goes when the flash folder cannot be written (a system-wide install).
    FirmwareUpdate(std::string programDir, std::string spareDir, platform::ProcessStarter& starter);

    std::string flashDir() const;
    std::string programmerPath() const;
    std::string batchPath() const;

    // `"<programmer>" <portNumber + 1> -D8 "<file>"`, without the line end.
    // Refused when a quoted part holds what the shell interprets between
    // double quotes, or a line break.
    static platform::Result<std::string> batchLine(const std::string& programmer, int portNumber,
                                                   const std::string& file);

    // Writes the batch file anew and starts it. Nothing is started when the
    // line is refused, the programmer is missing or the file cannot be written.
    platform::Status start(int portNumber, const std::string& file);

private:
    std::string programDir_;
    std::string spareDir_;
    platform::ProcessStarter& starter_;
};

}  // namespace torvex
