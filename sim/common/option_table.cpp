/*
 * Parses a simulator's command line against a table of Option rows and writes their help text.
 * Each row maker wraps a target or callback in apply, which takes the value text and returns a
 * Status. parseOptions finds each argument's row by exact name, takes the next argument as its
 * value when the row has a valueName, and applies it at once. After all arguments it checks that
 * every required row was seen. The shared rows at the end give every program the same wording and
 * ranges.
 */
#include "option_table.h"

#include "platform/text_format.h"

#include <algorithm>

namespace sim {

namespace {

// Column where the help of each row starts.
constexpr size_t kHelpColumn = 20;

std::string quoted(const std::string& value) {
    return "\"" + value + "\"";
}

// Headings have no name and never match. With duplicate names the first row wins.
const Option* findOption(const OptionTable& table, const std::string& name) {
    for (const Option& o : table.options)
        if (!o.name.empty() && o.name == name) return &o;
    return nullptr;
}

// Gives "  --port PATH"; the required-row message strips the two leading spaces with substr(2).
std::string rowLeft(const Option& o) {
    return "  " + o.name + (o.valueName.empty() ? "" : " " + o.valueName);
}

}  // namespace

platform::Result<Parsed> parseOptions(const OptionTable& table,
                                      const std::vector<std::string>& args) {
    std::vector<const Option*> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options before the help request have already been applied.
        if (a == "--help" || a == "-h") return Parsed::Help;
        const Option* o = findOption(table, a);
        // Only exact names match, so "--port=x" is an unknown option.
        if (!o) return platform::Result<Parsed>::failed("unknown option " + quoted(a));
        std::string value;
        if (!o->valueName.empty()) {
            if (i + 1 >= args.size())
                return platform::Result<Parsed>::failed(a + " needs a value (" + o->valueName +
                                                        ")");
            // The next argument is taken whatever it looks like: "--trace --paced" makes "--paced"
            // the trace file.
            value = args[++i];
        }
        // Parsing stops at the first failed row; rows before it stay applied.
        if (platform::Status s = o->apply(value); !s)
            return platform::Result<Parsed>::failed(s.reason());
        seen.push_back(o);
    }
    for (const Option& o : table.options)
        if (o.required && std::find(seen.begin(), seen.end(), &o) == seen.end())
            return platform::Result<Parsed>::failed(rowLeft(o).substr(2) + " is required");
    return Parsed::Run;
}

std::string helpText(const OptionTable& table) {
    std::string out = "usage: " + table.synopsis + "\n" + table.about + "\n";
    for (const Option& o : table.options) {
        if (o.name.empty()) {
            out += o.help + "\n";
            continue;
        }
        std::string left = rowLeft(o);
        // Pads to column 20: "  --port PATH" (13 characters) gets 7 spaces. A left part of 20 or
        // more gets a single space.
        left += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ') : " ";
        out += left + o.help + "\n";
    }
    // A fixed row that is not in the table; "-h" works but is not listed.
    out += "  --help            this text\n";
    return out;
}

Option heading(std::string text) {
    return Option{{}, {}, std::move(text), {}, false};
}

Option flag(std::string name, std::string help, bool& target, bool value) {
    // Keeps a reference to target, which must outlive the table's parsing.
    return action(std::move(name), std::move(help), [&target, value] { target = value; });
}

Option action(std::string name, std::string help, std::function<void()> apply) {
    return Option{std::move(name),
                  {},
                  std::move(help),
                  [apply = std::move(apply)](const std::string&) {
                      apply();
                      return platform::Status::done();
                  },
                  false};
}

Option text(std::string name, std::string valueName, std::string help, std::string& target) {
    return checkedText(std::move(name), std::move(valueName), std::move(help),
                       [&target](const std::string& v) {
                           target = v;
                           return platform::Status::done();
                       });
}

Option checkedText(std::string name, std::string valueName, std::string help,
                   std::function<platform::Status(const std::string&)> apply) {
    return Option{std::move(name), std::move(valueName), std::move(help), std::move(apply), false};
}

Option integer(std::string name, std::string valueName, std::string help, long long lo,
               long long hi, std::function<void(long long)> set) {
    // name is copied into the lambda before it is moved into the Option below, so error messages
    // can still name the option.
    auto apply = [name, lo, hi, set = std::move(set)](const std::string& v) {
        const auto n = platform::parseInt(v);
        // On a parse failure or a value out of range, set is never called.
        if (!n || *n < lo || *n > hi)
            return platform::Status::failed(name + " needs a whole number from " +
                                            std::to_string(lo) + " to " + std::to_string(hi) +
                                            ", not " + quoted(v));
        set(*n);
        return platform::Status::done();
    };
    return Option{std::move(name), std::move(valueName), std::move(help), std::move(apply), false};
}

Option hex32(std::string name, std::string valueName, std::string help,
             std::function<void(uint32_t)> set) {
    auto apply = [name, set = std::move(set)](const std::string& v) {
        // An empty value is refused here, before parseHex32 is asked.
        const auto n = v.empty() ? std::nullopt : platform::parseHex32(v);
        if (!n)
            return platform::Status::failed(name + " needs up to 8 hex digits, not " + quoted(v));
        set(*n);
        return platform::Status::done();
    };
    return Option{std::move(name), std::move(valueName), std::move(help), std::move(apply), false};
}

Option requiredOption(Option option) {
    option.required = true;
    return option;
}

namespace {
constexpr long long kMaxNoiseOneIn = 1000000;  // rarer noise than this is no noise
}  // namespace

Option portOption(std::string& path) {
    return requiredOption(
        text("--port", "PATH", "symbolic link to the terminal (replaced if it is a link)", path));
}

Option traceOption(std::string& file) {
    return text("--trace", "FILE", "append every byte received and sent to FILE", file);
}

Option pacedOption(bool& paced) {
    return flag("--paced", "bytes take their character time at the program's rate, as on a cable",
                paced);
}

Option noiseOption(int& oneIn) {
    // With the range 1 to 1000000, oneIn is never 0 or negative when this row sets it.
    return integer("--noise", "N", "corrupt about one byte in N towards the host", 1,
                   kMaxNoiseOneIn, [&oneIn](long long n) { oneIn = static_cast<int>(n); });
}

}  // namespace sim
