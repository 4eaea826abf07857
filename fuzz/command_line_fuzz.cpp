// The programmer's command line: one parameter per input line.
#include "chipwright/core/command_line.h"
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Each newline ends one argument. "a\nb" gives {"a","b"}, "a\n" gives {"a",""}, and empty input
// gives one empty argument.
std::vector<std::string> splitLines(const uint8_t* bytes, size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\n') {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(bytes[i]);
        }
    }
    // The text after the last newline is always added, so the list is never empty.
    args.push_back(current);
    return args;
}

void checkParsed(const chipwright::CommandLine& cl) {
    // A port counts as given only together with a port value, and that value is a single character
    // of '1' or higher.
    FUZZ_CHECK(cl.portGiven == cl.comPort.has_value());
    if (cl.comPort) FUZZ_CHECK(cl.comPort->size() == 1 && (*cl.comPort)[0] >= '1');
    if (cl.uclk) FUZZ_CHECK(*cl.uclk >= 1 && *cl.uclk <= 1000);
    if (cl.portRate) FUZZ_CHECK(*cl.portRate > 0);
    if (cl.baudrateIndex) FUZZ_CHECK(*cl.baudrateIndex >= 0 && *cl.baudrateIndex <= 5);
    if (cl.deviceCode) FUZZ_CHECK(*cl.deviceCode >= 0 && *cl.deviceCode <= 99);
    for (const auto& op : cl.extFlashOps) {
        FUZZ_CHECK(op.chipSelect >= 0 && op.chipSelect < chipwright::kChipSelectCount);
    }
    // A result log is pending exactly when a result log file name is set.
    FUZZ_CHECK(cl.resultLogPending == !cl.resultLogFile.empty());

    // What the caller does with the result must hold for anything parsed.
    chipwright::SignalLines lines;
    // Whatever signal requests were parsed, the online and reset lines must not end up the same
    // line unless online is kLineNone.
    chipwright::ApplySignalRequests(lines, cl.signalRequests);
    FUZZ_CHECK(lines.online == chipwright::kLineNone || lines.online != lines.reset);
    chipwright::ExtFlashSettings ext;
    // Only the run of ApplyExtFlashOps is tested here: any crash or sanitizer report on parsed ops
    // counts as a failure.
    chipwright::ApplyExtFlashOps(ext, cl.extFlashOps);
}

void checkFileArgument(const std::vector<std::string>& args) {
    using Kind = chipwright::FileArgument::Kind;
    const chipwright::FileArgument file = chipwright::ClassifyFileArgument(args);
    // With fewer than two arguments there is never a file argument.
    if (args.size() < 2) FUZZ_CHECK(file.kind == Kind::None);
    if (file.kind == Kind::None) return;
    // A classified file argument is the last argument and holds a slash or backslash; only an
    // illegal extension carries a result code.
    FUZZ_CHECK(file.text == args.back());
    FUZZ_CHECK(file.text.find_first_of("\\/") != std::string::npos);
    FUZZ_CHECK(!file.logLine.empty());
    FUZZ_CHECK(file.resultCode.has_value() == (file.kind == Kind::IllegalExtension));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::vector<std::string> args = splitLines(bytes, size);
    // The same argument list feeds both the parser check and the file-argument check.
    checkParsed(chipwright::ParseCommandLine(args));
    checkFileArgument(args);
    return 0;
}
