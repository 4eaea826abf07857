/*
 * Builds a one-line shell command for the flash programmer, writes it to a batch file and starts
 * that file detached through the ProcessStarter. start() first checks the command line, refusing
 * paths with characters the shell interprets inside double quotes. Then it checks the programmer
 * file, then writes the batch file to the flash folder or, failing that, the spare folder. Each
 * failure returns a Status whose reason names the path involved.
 */
#include "firmware_update.h"

#include "platform/paths.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

namespace torvex {

namespace {

// What the shell acts on between double quotes, and what would break the
// single line, named for the user.
struct Hazard {
    char c;
    const char* name;
};
// Only these characters are looked for. Inside the double quotes that the line puts around each
// path, spaces and single quotes stay literal.
constexpr Hazard kHazards[] = {
    {'"', "a double quote (\")"}, {'$', "a dollar sign ($)"}, {'`', "a backquote (`)"},
    {'\\', "a backslash (\\)"},   {'\n', "a line break"},     {'\r', "a line break"},
};

// The first hazard in text; nullopt when there is none.
std::optional<std::string> shellHazard(const std::string& text) {
    // Text is scanned in order, so the first offending character decides the name: "a$b\"" reports
    // the dollar sign.
    for (const char c : text)
        for (const Hazard& h : kHazards)
            if (c == h.c) return h.name;
    return std::nullopt;
}

platform::Status writeLine(const std::string& path, const std::string& line) {
    // trunc replaces any earlier batch file whole, so no part of a previous command survives.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        // A shell script: LF only, a CR would end up in the last argument.
        out << line << '\n';
        out.close();
        // Checked after close, so a failure to flush the line also fails the write.
        if (out) return platform::Status::done();
    }
    return platform::Status::failed("Cannot write the batch file " + path + ": " +
                                    std::strerror(errno));
}

}  // namespace

FirmwareUpdate::FirmwareUpdate(std::string programDir, std::string spareDir,
                               platform::ProcessStarter& starter)
    : programDir_(std::move(programDir)), spareDir_(std::move(spareDir)), starter_(starter) {}

std::string FirmwareUpdate::flashDir() const {
    return platform::joinPath(programDir_, kFlashFolder);
}

std::string FirmwareUpdate::programmerPath() const {
    return platform::joinPath(flashDir(), kProgrammerName);
}

std::string FirmwareUpdate::batchPath() const {
    const QFileInfo flash(QString::fromStdString(flashDir()));
    // A flash folder that is missing or read-only sends the batch file to spareDir_. The
    // programmer itself is still looked for in the flash folder.
    const bool writable = flash.isDir() && flash.isWritable();
    return platform::joinPath(writable ? flashDir() : spareDir_, kBatchName);
}

platform::Result<std::string> FirmwareUpdate::batchLine(const std::string& programmer,
                                                        int portNumber, const std::string& file) {
    // The update file is checked before the programmer, so when both are at fault the user hears
    // about the file first.
    if (const auto hazard = shellHazard(file))
        return platform::Result<std::string>::failed(
            "The path of the update file contains " + *hazard +
            ", which the shell would interpret. Move or rename the file.\n" + file);
    if (const auto hazard = shellHazard(programmer))
        return platform::Result<std::string>::failed(
            "The path of the flash program contains " + *hazard +
            ", which the shell would interpret. Install the program in another folder.\n" +
            programmer);
    // The port is passed plus one: portNumber 2 with programmer /opt/p/flash/chipwright and file
    // /data/a.mhx gives "/opt/p/flash/chipwright" 3 -D8 "/data/a.mhx".
    return "\"" + programmer + "\" " + std::to_string(portNumber + 1) + " " + kDeviceOption +
           " \"" + file + "\"";
}

platform::Status FirmwareUpdate::start(int portNumber, const std::string& file) {
    const auto line = batchLine(programmerPath(), portNumber, file);
    // A refused line stops start() before any file is checked or written.
    if (!line) return line.status();
    const QFileInfo programmer(QString::fromStdString(programmerPath()));
    if (!programmer.isFile() || !programmer.isExecutable())
        return platform::Status::failed("The flash program is missing or cannot be run: " +
                                        programmerPath());
    const std::string batch = batchPath();
    // The batch file is written only after the programmer was found, so a missing programmer
    // leaves an earlier batch file as it was.
    if (auto written = writeLine(batch, *line); !written) return written;
    // Detached: start() returns once the shell is launched, and the programmer's outcome is never
    // seen here.
    if (auto started = starter_.startDetached(kShell, {batch}); !started)
        return platform::Status::failed("Cannot start the batch file " + batch + ": " +
                                        started.reason());
    return platform::Status::done();
}

}  // namespace torvex
