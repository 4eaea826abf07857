/*
 * Decides when an unattended run writes its single "code=N" line and whether the run then quits,
 * and writes that line to disk. RecordResult clears the pending flag on its first call, so only
 * the first outcome's code reaches the file. The caller writes the returned line with
 * WriteResultFile, at a path given by ResolveResultPath.
 */
#include "chipwright/core/result_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace chipwright {

std::string ResultLine(int code) {
    return "code=" + std::to_string(code);
}

ResultAction RecordResult(ResultState& state, int code, ResultForm form) {
    ResultAction action;
    // The flag is read before it is cleared, so QuitOnlyWhenWritten can tell whether this call
    // wrote the line.
    const bool wasPending = state.pending;
    if (wasPending) {
        action.line = ResultLine(code);
        state.pending = false;
    }
    switch (form) {
        case ResultForm::QuitOnlyWhenWritten:
            action.quit = wasPending && state.quitAfterResult;
            break;
        case ResultForm::WithoutQuitting:
            action.quit = false;
            break;
        case ResultForm::AndQuit:
            action.quit = state.quitAfterResult;
            break;
    }
    return action;
}

ResultAction ResultOnQuit(ResultState& state) {
    // Code 4 is written only when no line has been written yet, and this call never asks to quit.
    return RecordResult(state, kResultAborted, ResultForm::WithoutQuitting);
}

std::string ResolveResultPath(const std::string& fileName, const std::string& currentDir) {
    const std::filesystem::path name(fileName);
    if (name.is_absolute() || currentDir.empty()) return fileName;
    return (std::filesystem::path(currentDir) / name).string();
}

platform::Status WriteResultFile(const std::string& path, const std::string& line) {
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (out) out << line << '\n';
    out.close();
    // Testing after close catches a failure to open, write or flush. The errno text gives the
    // cause.
    if (!out)
        return platform::Status::failed("Result file " + path +
                                        " could not be written: " + std::strerror(errno));
    return platform::Status::done();
}

}  // namespace chipwright
