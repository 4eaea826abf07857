#pragma once

#include "chipwright/core/settings.h"
#include "chipwright/core/signal_lines.h"

#include <optional>
#include <string>
#include <vector>

namespace chipwright {

// -ONLINE= / -RESET=, applied in command-line order on top of the settings.
struct SignalRequest {
    enum class Target { Online, Reset } target = Target::Online;
    int line = kLineNone;
};

// -XEN, -XCS<n>, -XAWR/-XASR/-XACR, -XCER, applied in order: the register and
// chip-erase options act on the chip selects checked at that moment.
struct ExtFlashOp {
    enum class Kind { Enable, ChipSelect, Awr, Asr, Acr, ChipErase } kind = Kind::Enable;
    int chipSelect = 0;  // ChipSelect
    std::string text;    // Awr, Asr, Acr
};

// Everything the command line asks for. Options whose effect belongs to a
// later step are only stored here; the caller applies them.
struct CommandLine {
    std::optional<std::string> comPort;  // "1".."9"
    bool portGiven = false;
    bool showTimings = false;             // -DEBUG
    bool speed = false;                   // -SPEED
    bool psv = false;                     // -PSV
    std::optional<std::string> attempts;  // -ATP=
    bool ignoreBlankResult = false;       // -ICE
    bool s5CheckOff = false;              // -S5
    bool verify = false;                  // -VERIFY: read the programmed image back
    // -C: the call address of automatic mode (Edit17). Device selections empty
    // that field, so the caller puts this back after every one.
    std::optional<std::string> callAddress;
    bool quitAfterResult = false;  // -Q
    bool trace = false;            // -TRACE
    bool noHandshake = false;      // -F
    std::string resultLogFile;     // -E
    bool resultLogPending = false;
    std::optional<std::string> resetTime;            // -RT=
    bool usbRates = false;                           // -USB
    std::optional<std::string> autoSectorList;       // -ASE=
    bool blockTransfer = false;                      // -TB: check "block transfer"
    bool writeBlockedFile = false;                   // -TBDB
    std::optional<std::string> blockTransferOffset;  // -OFFSET=
    std::optional<int> uclk;                         // -UCLK=
    std::vector<SignalRequest> signalRequests;
    std::optional<int> portRate;       // -B<rate> (replaced again by the Baudrate index)
    std::optional<int> baudrateIndex;  // -B9600 .. -B500000
    std::vector<ExtFlashOp> extFlashOps;
    // -D<n>: a code without a device leaves the list without a selection.
    // After applying it the caller runs BaudrateChange with the final device.
    std::optional<int> deviceCode;

    std::vector<std::string> logLines;  // in order ("Log file : ...")
    // A number option with a non-number: start-up ends with this message and
    // the parameters after it are not processed.
    std::optional<std::string> fatalError;
};

// Every parameter is tested against every option in table order. An option is
// recognised at the start of its parameter (its value positions count from
// there), so a path holding "-E" or "-D2" changes nothing.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// -Q anywhere on the command line: the run is unattended, also when an
// earlier parameter stops the parsing.
bool WantsUnattendedRun(const std::vector<std::string>& args);
// -h or --help anywhere: print UsageText and end, with no window.
bool WantsHelp(const std::vector<std::string>& args);
std::string UsageText();

void ApplySignalRequests(SignalLines& lines, const std::vector<SignalRequest>& requests);
void ApplyExtFlashOps(ExtFlashSettings& ext, const std::vector<ExtFlashOp>& ops);

// The file argument: the last of at least two parameters when it holds a path
// separator ("\" or "/") and is not an option.
struct FileArgument {
    enum class Kind { None, HexFile, IllegalExtension, UserPath } kind = Kind::None;
    std::string text;
    std::string logLine;
    std::optional<int> resultCode;  // 1 for an illegal extension
};
FileArgument ClassifyFileArgument(const std::vector<std::string>& args);

}  // namespace chipwright
