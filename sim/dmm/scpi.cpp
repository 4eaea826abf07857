/*
 * Parses one SCPI command line of the meter's subset into a Command. parseCommand splits the
 * header from the parameters at the first blank or tab, uppercases the header, splits it at colons
 * and hands it to per-command helpers. Those check the parameters and return BadParameter for a
 * known header they cannot take, while a header they do not know yields the default Command, whose
 * kind is Unknown. Channel lists are expanded into explicit channel numbers.
 */
#include "scpi.h"

#include "platform/text_format.h"

#include <optional>

namespace sim::dmm {

namespace {

// A SCPI header word matches in its short form (the capitals) or long form.
bool matches(const std::string& word, const char* shortForm, const char* longForm) {
    // Each form is compared whole, so only the two spellings match; "CONFIG", between them, does
    // not.
    return platform::equalsIgnoreCase(word, shortForm) ||
           platform::equalsIgnoreCase(word, longForm);
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    out.push_back(part);
    return out;
}

bool validChannel(long long n) {
    return n >= kFirstChannel && n <= kLastChannel;
}

// "(@101)", "(@101,102)", "(@101:103)"; empty when not a valid list.
std::vector<int> channelList(const std::string& text) {
    const std::string t = platform::trim(text);
    // "(@1)" is the shortest possible list at four characters; the items lie between "(@" and the
    // final ')'.
    if (t.size() < 4 || t.compare(0, 2, "(@") != 0 || t.back() != ')') return {};
    std::vector<int> out;
    for (const std::string& item : split(t.substr(2, t.size() - 3), ',')) {
        const std::vector<std::string> range = split(item, ':');
        // An item with two colons is refused; a single number has one part, so front and back are
        // the same and it acts as a one-channel range.
        if (range.size() > 2) return {};
        const auto first = platform::parseInt(range.front());
        const auto last = platform::parseInt(range.back());
        // Any bad item empties the whole list, and a reversed range such as 103:101 is refused.
        // "(@101:103,105)" gives 101, 102, 103, 105; duplicates are kept.
        if (!first || !last || !validChannel(*first) || !validChannel(*last) || *last < *first)
            return {};
        for (long long n = *first; n <= *last; ++n) out.push_back(static_cast<int>(n));
    }
    return out;
}

// The function defaults to DcVolts for commands that name none.
Command make(Command::Kind kind, Function function = Function::DcVolts) {
    Command c;
    c.kind = kind;
    c.function = function;
    return c;
}

Command bad() {
    return make(Command::Kind::BadParameter);
}

std::optional<Function> functionNamed(const std::vector<std::string>& words) {
    if (words.empty() || words.size() > 2) return std::nullopt;
    // One word means DC; a second word must be DC or AC. "VOLT:AC" gives AC volts, while "CURR:AC"
    // gives nothing because current is DC only.
    const bool dc = words.size() == 1 || matches(words[1], "DC", "DC");
    const bool ac = words.size() == 2 && matches(words[1], "AC", "AC");
    if (matches(words[0], "VOLT", "VOLTAGE")) {
        if (dc) return Function::DcVolts;
        if (ac) return Function::AcVolts;
    }
    if (matches(words[0], "CURR", "CURRENT") && dc) return Function::DcAmps;
    return std::nullopt;
}

// CONF:<function> [range [, resolution]] [, (@list)]: range and resolution
// only need to be numbers; the simulated meter has the range it needs.
Command configure(const std::vector<std::string>& header, const std::string& params) {
    // header[0] is CONF, so the remaining words name the function; an unknown function makes the
    // whole line Unknown rather than BadParameter.
    const auto function = functionNamed({header.begin() + 1, header.end()});
    if (!function) return Command{};
    Command c = make(Command::Kind::Configure, *function);
    const size_t at = params.find("(@");
    // Everything before "(@" is split at commas and each non-empty part must be a number, so
    // "10,0.0001,(@101)" passes.
    for (const std::string& p : split(params.substr(0, at), ',')) {
        const std::string t = platform::trim(p);
        if (!t.empty() && !platform::parseDouble(t)) return bad();
    }
    if (at != std::string::npos) {
        c.channels = channelList(params.substr(at));
        if (c.channels.empty()) return bad();
        const std::string between = platform::trim(params.substr(0, at));
        // A range or resolution before the list must end with a comma, so "10 (@101)" is refused.
        if (!between.empty() && between.back() != ',') return bad();
    }
    return c;
}

Command setFunction(const std::string& params) {
    // Matching quotes of either kind are stripped, and the name is then split at colons, so
    // "VOLT:AC" sets AC volts.
    std::string name = platform::trim(params);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
        name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    const auto function = functionNamed(split(name, ':'));
    if (!function) return bad();
    return make(Command::Kind::SetFunction, *function);
}

Command route(const std::vector<std::string>& header, const std::string& params) {
    if (header.size() == 2 && matches(header[1], "SCAN", "SCAN")) {
        Command c = make(Command::Kind::Scan);
        c.channels = channelList(params);
        return c.channels.empty() ? bad() : c;
    }
    if (header.size() == 2 && matches(header[1], "MON", "MONITOR")) {
        Command c = make(Command::Kind::Monitor);
        c.channels = channelList(params);
        // ROUT:MON takes exactly one channel; "(@101:102)" expands to two and is refused.
        return c.channels.size() == 1 ? c : bad();
    }
    if (header.size() == 3 && matches(header[1], "MON", "MONITOR") &&
        matches(header[2], "STAT", "STATE")) {
        const std::string v = platform::trim(params);
        Command c = make(Command::Kind::MonitorState);
        // matches is reused with "1" and "0" as second spellings: ON or 1 turns monitoring on, OFF
        // or 0 turns it off, anything else is refused.
        if (matches(v, "ON", "1")) {
            c.on = true;
        } else if (!matches(v, "OFF", "0")) {
            return bad();
        }
        return c;
    }
    return Command{};
}

Command query(Command::Kind kind, const std::string& params) {
    // Queries and *RST take no parameters; anything after the header makes them BadParameter.
    return platform::trim(params).empty() ? make(kind) : bad();
}

}  // namespace

Command parseCommand(const std::string& line) {
    const std::string text = platform::trim(line);
    const size_t blank = text.find_first_of(" \t");
    const std::string head = text.substr(0, blank);
    // The parameters are everything after the first blank or tab, untrimmed; the helpers trim
    // them.
    const std::string params = blank == std::string::npos ? "" : text.substr(blank + 1);
    std::string upper = platform::toUpper(head);
    // A single leading colon is dropped, so ":MEAS?" and "MEAS?" parse alike.
    if (!upper.empty() && upper.front() == ':') upper.erase(0, 1);  // rooted header

    if (upper == "*RST") return query(Command::Kind::Reset, params);
    if (upper == "*IDN?") return query(Command::Kind::Identify, params);
    // Any other common command beginning with '*' is Unknown.
    if (upper.empty() || upper.front() == '*') return Command{};

    const std::vector<std::string> header = split(upper, ':');
    const std::string& first = header.front();
    if (header.size() == 1 && matches(first, "MEAS?", "MEASURE?"))
        return query(Command::Kind::Measure, params);
    // READ? has one spelling, so it is compared directly.
    if (header.size() == 1 && upper == "READ?") return query(Command::Kind::Read, params);
    if (header.size() == 1 && matches(first, "FUNC", "FUNCTION")) return setFunction(params);
    if (header.size() == 2 && matches(first, "SYST", "SYSTEM") &&
        matches(header[1], "ERR?", "ERROR?"))
        return query(Command::Kind::NextError, params);
    // CONF with no function word falls through to Unknown.
    if (header.size() >= 2 && matches(first, "CONF", "CONFIGURE")) return configure(header, params);
    // ROUT with a header of any length goes to route, which returns Unknown for shapes it does not
    // take.
    if (matches(first, "ROUT", "ROUTE")) return route(header, params);
    return Command{};
}

}  // namespace sim::dmm
