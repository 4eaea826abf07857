#pragma once

#include "platform/status.h"

#include <optional>
#include <string>

namespace chipwright {

// Result codes an unattended run leaves in the result file (-E).
enum ResultCode : int {
    kResultSuccess = 0,
    kResultIllegalExtension = 1,
    kResultEraseFailed = 2,
    kResultProgramFailed = 3,
    kResultAborted = 4,
    kResultFileOpen = 5,
    kResultNoReply = 6,
    kResultNotAccepted = 7,
    kResultTransferFailed = 8,
    // The flash loader's outcomes under their own names (5 and 6 are shared).
    kResultDownloadAborted = 5,
    kResultProgramFileError = 6,
    kResultVerifyFailed = 9,  // -VERIFY: the read-back differs from the files
};

// How an outcome treats -Q.
enum class ResultForm {
    QuitOnlyWhenWritten,  // quit with -Q only when this call wrote the line
    WithoutQuitting,      // never quit here
    AndQuit,              // quit with -Q whether the line was written or not
};

struct ResultState {
    std::string fileName;  // -E
    bool pending = false;  // the line is still to be written
    bool quitAfterResult = false;
};

// What RecordResult asks the caller to do.
struct ResultAction {
    std::optional<std::string> line;  // "code=N", to write to the result file
    bool quit = false;
};

// "code=" and the code in decimal.
std::string ResultLine(int code);

// The first outcome with a code is written; later ones write nothing.
ResultAction RecordResult(ResultState& state, int code, ResultForm form);
// Quit with the result still pending writes "code=4".
ResultAction ResultOnQuit(ResultState& state);

// A relative name is taken relative to the current directory of that moment.
std::string ResolveResultPath(const std::string& fileName, const std::string& currentDir);
// Creates the file anew with the one line.
platform::Status WriteResultFile(const std::string& path, const std::string& line);

}  // namespace chipwright
