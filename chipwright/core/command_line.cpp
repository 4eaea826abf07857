/*
 * Turns the program's argument strings into a CommandLine record and later replays its queued
 * parts onto signal lines and external-flash settings. ParseCommandLine tests each argument
 * against every entry of the option table and then against the device-code form. Each matching
 * handler sets fields or appends a signal or flash request, and the first handler that fails stops
 * parsing with fatalError set. The queued requests keep argument order, which ApplySignalRequests
 * and ApplyExtFlashOps rely on when they run later. Separate helpers answer the help and
 * unattended questions, build the usage screen and classify the last argument as a directory, a
 * hex file or an illegal name.
 */
#include "chipwright/core/command_line.h"

#include "chipwright/core/device_table.h"
#include "chipwright/core/text_utils.h"
#include "platform/status.h"
#include "platform/text_format.h"

#include <cctype>
#include <functional>

namespace chipwright {

namespace {

// UClk scales the boot-ROM rate (UClk x 9600 / 4); beyond this the rate is no
// serial rate any more.
constexpr int kMaxUclk = 1000;

// Any upper-cases the parameter before the prefix test, so "-debug" matches "-DEBUG". Exact
// compares the text as typed, so "-online=rts" matches nothing.
enum class Case { Any, Exact };

struct Option {
    const char* text;
    Case match;
    size_t length;  // 0: any length; else the parameter must have exactly this length
    // Returns an error text when a value does not convert.
    std::function<platform::Status(CommandLine&, const std::string&)> apply;
};

// Runs a prefix test and then an optional length test on the original parameter. "-tbdb" starts
// with both "-TB" and "-TBDB", but "-TB" requires length 3, so only the blocked-file flag is set.
// Entries with length 0 accept any suffix, so "-B" also matches "-B9600".
bool Matches(const Option& option, const std::string& param) {
    const std::string subject = option.match == Case::Any ? platform::toUpper(param) : param;
    if (subject.rfind(option.text, 0) != 0) return false;
    return option.length == 0 || param.size() == option.length;
}

// Text from a 1-based character position to the end.
std::string From(const std::string& param, size_t position) {
    // Position 3 on "-C1000" gives "1000". A position past the end gives an empty text rather than
    // throwing.
    return position - 1 < param.size() ? param.substr(position - 1) : std::string();
}

platform::Status NotInteger(const std::string& text) {
    return platform::Status::failed("'" + text + "' is not a valid integer value");
}

std::optional<long long> Decimal(const std::string& text) {
    return platform::parseInt(text);
}

using Apply = std::function<platform::Status(CommandLine&, const std::string&)>;

// The handler ignores the parameter text, so repeating the flag just sets it again.
Apply Flag(bool CommandLine::*member) {
    return [member](CommandLine& cl, const std::string&) -> platform::Status {
        cl.*member = true;
        return platform::Status::done();
    };
}

// Stores everything from the given position, so "-ASE=1,2" with position 6 gives "1,2". An option
// with nothing after it stores an empty text, not nullopt.
Apply Text(std::optional<std::string> CommandLine::*member, size_t position) {
    return [member, position](CommandLine& cl, const std::string& p) -> platform::Status {
        cl.*member = From(p, position);
        return platform::Status::done();
    };
}

// Appends rather than overwrites, so every ONLINE or RESET option given is kept and later replayed
// in argument order.
Apply Signal(SignalRequest::Target target, int line) {
    return [target, line](CommandLine& cl, const std::string&) -> platform::Status {
        cl.signalRequests.push_back({target, line});
        return platform::Status::done();
    };
}

Apply BaudIndex(int index) {
    return [index](CommandLine& cl, const std::string&) -> platform::Status {
        cl.baudrateIndex = index;
        return platform::Status::done();
    };
}

// The register text starts at the seventh character, so "-XAWR=8000" queues "8000". The
// chip-select number is left at 0 and is not used for these kinds.
Apply Register(ExtFlashOp::Kind kind) {
    return [kind](CommandLine& cl, const std::string& p) -> platform::Status {
        cl.extFlashOps.push_back({kind, 0, From(p, 7)});
        return platform::Status::done();
    };
}

// Skips "-ATP=" and keeps the digits as text. A negative count gets the same not-an-integer
// message as non-numeric text.
platform::Status ApplyAttempts(CommandLine& cl, const std::string& p) {
    const std::string text = From(p, 6);
    const auto n = Decimal(text);
    if (!n || *n < 0) return NotInteger(text);
    cl.attempts = text;
    return platform::Status::done();
}

// Rejects an empty or non-hex address, and stores the text rather than the parsed number.
platform::Status ApplyCallAddress(CommandLine& cl, const std::string& p) {
    const std::string text = From(p, 3);
    if (text.empty() || !platform::parseHex32(text))
        return platform::Status::failed("'" + text + "' is not a valid hexadecimal value");
    cl.callAddress = text;
    return platform::Status::done();
}

// Never fails. An empty name after "-E" only clears resultLogPending and logs the complaint, and
// parsing goes on.
platform::Status ApplyResultFile(CommandLine& cl, const std::string& p) {
    cl.resultLogFile = From(p, 3);
    cl.resultLogPending = !cl.resultLogFile.empty();
    cl.logLines.push_back(cl.resultLogPending ? "Log file : " + cl.resultLogFile
                                              : "Illegal log file name specified!");
    return platform::Status::done();
}

// The range and format rules live in CheckResetTime. Its failure status is passed through
// unchanged, and only accepted text is stored.
platform::Status ApplyResetTime(CommandLine& cl, const std::string& p) {
    const std::string text = From(p, 5);
    const platform::Result<int> ms = CheckResetTime(text);
    if (!ms) return ms.status();
    cl.resetTime = text;
    return platform::Status::done();
}

// Both bounds are inclusive: 1 and 1000 are accepted, while 0 and 1001 fail.
platform::Status ApplyUclk(CommandLine& cl, const std::string& p) {
    const std::string text = From(p, 7);
    const auto n = Decimal(text);
    if (!n) return NotInteger(text);
    if (*n < 1 || *n > kMaxUclk) {
        return platform::Status::failed("UCLK must be between 1 and " + std::to_string(kMaxUclk) +
                                        " (given: " + text + ")");
    }
    cl.uclk = static_cast<int>(*n);
    return platform::Status::done();
}

// Because "-B" is a prefix entry, "-B9600" lands here first and sets portRate to 9600 before
// BaudIndex(0) runs. Zero, negative values and values above 100000000 also get the not-an-integer
// message.
platform::Status ApplyPortRate(CommandLine& cl, const std::string& p) {
    const std::string text = From(p, 3);
    const auto n = Decimal(text);
    if (!n || *n <= 0 || *n > 100000000) return NotInteger(text);
    cl.portRate = static_cast<int>(*n);
    return platform::Status::done();
}

// p[4] is the character right after "-XCS". A missing digit, or one outside 0 to 6, is ignored
// without an error.
platform::Status ApplyChipSelect(CommandLine& cl, const std::string& p) {
    if (p.size() >= 5 && p[4] >= '0' && p[4] <= '6') {
        cl.extFlashOps.push_back({ExtFlashOp::Kind::ChipSelect, p[4] - '0', {}});
    }
    return platform::Status::done();
}

// Takes at most the two characters after "-D", so "-D8" gives "8" and "-D12" gives "12". The code
// must name a device in the table, or parsing stops.
platform::Status ApplyDevice(CommandLine& cl, const std::string& p) {
    const std::string text = p.substr(2, 2);
    const auto n = Decimal(text);
    if (!n) return NotInteger(text);
    // A code without a device would leave the list empty and connect anyway.
    if (!FindDevice(static_cast<int>(*n)))
        return platform::Status::failed("'" + text + "' is not a device code (0 to " +
                                        std::to_string(kDeviceCodeCount - 1) + ", except " +
                                        std::to_string(kNoDeviceCode) + ")");
    cl.deviceCode = static_cast<int>(*n);
    return platform::Status::done();
}

// Built once on first call. Every entry is tried for each argument and all matches run in this
// order, so an argument hit by both a prefix entry and an exact entry, such as "-B115200", is
// handled by both.
const std::vector<Option>& Options() {
    using T = SignalRequest::Target;
    using K = ExtFlashOp::Kind;
    static const std::vector<Option> options = {
        {"-DEBUG", Case::Any, 6, Flag(&CommandLine::showTimings)},
        {"-SPEED", Case::Any, 6, Flag(&CommandLine::speed)},
        {"-PSV", Case::Any, 4, Flag(&CommandLine::psv)},
        {"-ATP", Case::Any, 0, ApplyAttempts},
        {"-ICE", Case::Any, 4, Flag(&CommandLine::ignoreBlankResult)},
        {"-S5", Case::Any, 3, Flag(&CommandLine::s5CheckOff)},
        {"-VERIFY", Case::Any, 7, Flag(&CommandLine::verify)},
        {"-C", Case::Any, 0, ApplyCallAddress},
        {"-Q", Case::Any, 2, Flag(&CommandLine::quitAfterResult)},
        {"-TRACE", Case::Any, 6, Flag(&CommandLine::trace)},
        {"-F", Case::Any, 2, Flag(&CommandLine::noHandshake)},
        {"-E", Case::Any, 0, ApplyResultFile},
        {"-RT=", Case::Any, 0, ApplyResetTime},
        {"-USB", Case::Any, 4, Flag(&CommandLine::usbRates)},
        {"-ASE=", Case::Any, 0, Text(&CommandLine::autoSectorList, 6)},
        {"-TB", Case::Any, 3, Flag(&CommandLine::blockTransfer)},
        {"-TBDB", Case::Any, 5, Flag(&CommandLine::writeBlockedFile)},
        {"-OFFSET=", Case::Any, 0, Text(&CommandLine::blockTransferOffset, 9)},
        {"-UCLK=", Case::Any, 0, ApplyUclk},
        {"-ONLINE=NONE", Case::Exact, 0, Signal(T::Online, kLineNone)},
        {"-ONLINE=RTS", Case::Exact, 0, Signal(T::Online, kLineRts)},
        {"-ONLINE=DTR", Case::Exact, 0, Signal(T::Online, kLineDtr)},
        {"-RESET=NONE", Case::Exact, 0, Signal(T::Reset, kLineNone)},
        {"-RESET=RTS", Case::Exact, 0, Signal(T::Reset, kLineRts)},
        {"-RESET=DTR", Case::Exact, 0, Signal(T::Reset, kLineDtr)},
        {"-B", Case::Exact, 0, ApplyPortRate},
        {"-B9600", Case::Exact, 0, BaudIndex(0)},
        {"-B19200", Case::Exact, 0, BaudIndex(1)},
        {"-B38400", Case::Exact, 0, BaudIndex(2)},
        {"-B57600", Case::Exact, 0, BaudIndex(3)},
        {"-B115200", Case::Exact, 0, BaudIndex(4)},
        {"-B500000", Case::Exact, 0, BaudIndex(5)},
        {"-XEN", Case::Exact, 0,
         [](CommandLine& cl, const std::string&) -> platform::Status {
             cl.extFlashOps.push_back({K::Enable, 0, {}});
             return platform::Status::done();
         }},
        {"-XCS", Case::Exact, 0, ApplyChipSelect},
        {"-XAWR", Case::Exact, 0, Register(K::Awr)},
        {"-XASR", Case::Exact, 0, Register(K::Asr)},
        {"-XACR", Case::Exact, 0, Register(K::Acr)},
        {"-XCER", Case::Exact, 0,
         [](CommandLine& cl, const std::string&) -> platform::Status {
             cl.extFlashOps.push_back({K::ChipErase, 0, {}});
             return platform::Status::done();
         }},
    };
    return options;
}

// Case-sensitive and needs a digit right after "-D", which keeps "-DEBUG" out; a lower-case "-d8"
// is ignored.
bool IsDeviceOption(const std::string& p) {
    return p.size() >= 3 && p[0] == '-' && p[1] == 'D' &&
           std::isdigit(static_cast<unsigned char>(p[2]));
}

}  // namespace

// Arguments that match nothing, such as the file path, are skipped without complaint. On a failure
// the record is returned with the fields set so far plus fatalError, and later arguments are not
// examined.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (const std::string& param : args) {
        // Only a single digit from 1 to 9 names a port, so "0" and "10" do not. Such an argument
        // still goes through the option table.
        if (param.size() == 1 && param[0] >= '1' && param[0] <= '9') {
            cl.comPort = param;
            cl.portGiven = true;
        }
        for (const Option& option : Options()) {
            if (!Matches(option, param)) continue;
            if (const platform::Status applied = option.apply(cl, param); !applied) {
                cl.fatalError = applied.reason();
                return cl;
            }
        }
        if (IsDeviceOption(param)) {
            if (const platform::Status applied = ApplyDevice(cl, param); !applied) {
                cl.fatalError = applied.reason();
                return cl;
            }
        }
    }
    return cl;
}

namespace {

// Compares whole arguments without regard to case, unlike the parser's prefix matching: "-q"
// counts for "-Q", but "-Qx" does not.
bool HasParameter(const std::vector<std::string>& args, std::initializer_list<const char*> names) {
    for (const std::string& a : args)
        for (const char* name : names)
            if (platform::equalsIgnoreCase(a, name)) return true;
    return false;
}

// The help screen: one row per option, as a calling script writes it.
struct UsageRow {
    const char* option;
    const char* meaning;
};
// Help text only. The parser never reads these rows, so a changed option needs its row edited by
// hand.
constexpr UsageRow kUsage[] = {
    {"1 .. 9", "COM port number; connects at once"},
    {"-D<n>", "device code (8: ZX-K3; 0 to 22 without 10)"},
    {"<path>.mhx", "last parameter: program this file in automatic mode"},
    {"<directory>", "last parameter, a path without \".\": the user directory"},
    {"-E<file>", "write the result code to <file> (\"code=N\")"},
    {"-Q", "quit after the result; unattended: no box waits for an answer"},
    {"-C<hex>", "call the application at this address after programming"},
    {"-ATP=<n>", "attempts of start characters"},
    {"-RT=<ms>", "reset pulse length in milliseconds"},
    {"-UCLK=<n>", "boot-ROM clock factor (rate = n x 9600 / 4)"},
    {"-F", "no handshake: take the boot ROM as connected"},
    {"-SPEED", "speed the boot ROM up to 38400 baud after connecting"},
    {"-B9600 .. -B500000", "flash loader rate; -B<n> any port rate"},
    {"-USB", "offer the USB adapter rates"},
    {"-ONLINE=NONE|RTS|DTR", "line of the ONLINE signal"},
    {"-RESET=NONE|RTS|DTR", "line of the RESET signal"},
    {"-TRACE", "write every byte to Chipwright.trc"},
    {"-DEBUG", "log transfer times"},
    {"-ICE", "ignore the blank-check result"},
    {"-S5", "no S5 record check"},
    {"-VERIFY", "read the programmed ranges back after programming (code 9 on a difference)"},
    {"-PSV", "PSV option of the loader"},
    {"-ASE=<list>", "sectors to erase in automatic mode"},
    {"-TB, -TBDB, -OFFSET=<hex>", "block transfer, blocked file, block offset"},
    {"-XEN, -XCS<n>, -XASR/-XACR/-XAWR<hex>, -XCER", "external flash"},
    {"-h, --help", "this text"},
};

}  // namespace

bool WantsUnattendedRun(const std::vector<std::string>& args) {
    return HasParameter(args, {"-Q"});
}

bool WantsHelp(const std::vector<std::string>& args) {
    return HasParameter(args, {"-h", "--help"});
}

// Pads each option column to 24 characters, including the two leading spaces, then adds two more
// spaces. Longer options, such as the external-flash row, are not cut, so their meaning starts
// further right.
std::string UsageText() {
    std::string text = "Usage: chipwright [port] [options] [file or directory]\n\n";
    for (const UsageRow& row : kUsage) {
        std::string option = std::string("  ") + row.option;
        if (option.size() < 24) option.resize(24, ' ');
        text += option + "  " + row.meaning + "\n";
    }
    text +=
        "\nCOM numbers map to devices through COMPORTS (e.g. \"3=/dev/ttyUSB0\") or "
        "comports.ini;\nwithout a map COMn is /dev/ttyS<n-1>.\n";
    return text;
}

void ApplySignalRequests(SignalLines& lines, const std::vector<SignalRequest>& requests) {
    for (const SignalRequest& r : requests) {
        if (r.target == SignalRequest::Target::Online) {
            SetOnlineState(lines, r.line);
        } else {
            SetResetState(lines, r.line);
        }
    }
}

// Register values and chip erase go to every chip select marked so far, including marks already
// set in ext before the call. Order therefore matters: "-XCS1 -XAWR=10 -XCS2 -XCER" sets awr[1]
// only but marks chip erase for both 1 and 2. A register option before any -XCS changes nothing.
void ApplyExtFlashOps(ExtFlashSettings& ext, const std::vector<ExtFlashOp>& ops) {
    using K = ExtFlashOp::Kind;
    for (const ExtFlashOp& op : ops) {
        if (op.kind == K::Enable) ext.enable = true;
        if (op.kind == K::ChipSelect) ext.chipSelect[op.chipSelect] = true;
        for (int n = 0; n < kChipSelectCount; ++n) {
            if (!ext.chipSelect[n]) continue;
            if (op.kind == K::Awr) ext.awr[n] = op.text;
            if (op.kind == K::Asr) ext.asr[n] = op.text;
            if (op.kind == K::Acr) ext.acr[n] = op.text;
            if (op.kind == K::ChipErase) ext.chipErase[n] = true;
        }
    }
}

// Looks only at the last of at least two arguments, and only when it holds a "/" or "\" and does
// not start with "-"; otherwise arg comes back with its defaults. The extension test is a
// substring search on the name, so "dir/prog.mhx.bak" counts as a hex file, while "dir/prog.hex"
// gets result code 1.
FileArgument ClassifyFileArgument(const std::vector<std::string>& args) {
    FileArgument arg;
    if (args.size() < 2) return arg;
    const std::string& last = args.back();
    const size_t separator = last.find_last_of("\\/");
    if (separator == std::string::npos || last.rfind('-', 0) == 0) return arg;
    // Only the name after the last separator decides, so a dotted directory
    // ("/home/j.doe/hex") is still a directory.
    const std::string name = last.substr(separator + 1);
    arg.text = last;
    if (name.find('.') == std::string::npos) {
        arg.kind = FileArgument::Kind::UserPath;
        arg.logLine = "user path specified : " + last;
    } else if (name.find(".mhx") != std::string::npos) {
        arg.kind = FileArgument::Kind::HexFile;
        arg.logLine = "Hexfile specified : " + last;
    } else {
        arg.kind = FileArgument::Kind::IllegalExtension;
        arg.logLine = "ERROR : Filename has illegal extension (must be \".mhx\"!) : " + last;
        arg.resultCode = 1;
    }
    return arg;
}

}  // namespace chipwright
