#include "parameter_files.h"

#include "parameter_table.h"

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text_format.h"

#include <climits>
#include <optional>
#include <vector>

namespace torvex {

namespace {

enum class Rule {
    Report,    // test report: always the plain key
    Selector,  // selected index against the default index; the entry text is saved
    Text,      // text against the default text
    Rate,      // rate box text against the default text, never empty
    Alarm,     // limit against a default made from the rated value, never empty
};

struct FileKey {
    const char* section = "";
    std::string key;
    Rule rule = Rule::Report;
    TextControl* text = nullptr;
    ChoiceControl* choice = nullptr;
    // Taken when the key is missing on load.
    std::string loadText;
    int loadIndex = 0;
    // Alarm: the rated value whose text (with "-" for a minimum) is the default.
    const TextControl* rated = nullptr;
    bool minimum = false;
    // Range 2's limits are saved only for stators with two ranges.
    bool secondRange = false;
};

constexpr const char* kTestReport = "TestReport";
constexpr const char* kAnalogue = "Analogue";
constexpr const char* kCan = "CAN";
constexpr const char* kFilter = "FILTER";
constexpr const char* kAlarm = "ALARM";

FileKey makeKey(const char* section, std::string key, Rule rule) {
    FileKey k;
    k.section = section;
    k.key = std::move(key);
    k.rule = rule;
    return k;
}

FileKey report(const char* key, TextControl& control, const char* loadText) {
    FileKey k = makeKey(kTestReport, key, Rule::Report);
    k.text = &control;
    k.loadText = loadText;
    return k;
}

FileKey selector(const char* section, std::string key, ChoiceControl& control, int loadIndex,
                 Rule rule = Rule::Selector) {
    FileKey k = makeKey(section, std::move(key), rule);
    k.choice = &control;
    k.loadIndex = loadIndex;
    return k;
}

FileKey text(std::string key, TextControl& control, const char* loadText) {
    FileKey k = makeKey(kCan, std::move(key), Rule::Text);
    k.text = &control;
    k.loadText = loadText;
    return k;
}

FileKey alarm(const char* key, TextControl& control, const TextControl& rated, bool minimum,
              const char* loadText, bool secondRange = false) {
    FileKey k = makeKey(kAlarm, key, Rule::Alarm);
    k.text = &control;
    k.rated = &rated;
    k.minimum = minimum;
    k.loadText = loadText;
    k.secondRange = secondRange;
    return k;
}

// Every key of a parameter file, in the order saving writes them.
std::vector<FileKey> fileKeys(ParameterForm& f) {
    std::vector<FileKey> keys = {
        report("SerialNumber", f.SerialNo, "9999"),
        report("SerialNumberS", f.SerialNoS, "9999"),
        report("RatedTorque1", f.RatedTorque1, "2000"),
        report("Sensitivity1 clockwise", f.Sensitivity1P, "10.0"),
        report("Sensitivity1 anticlockwise", f.Sensitivity1N, "10.01"),
        report("RatedTorque2", f.RatedTorque2, ""),
        report("Sensitivity2 clockwise", f.Sensitivity2P, ""),
        report("Sensitivity2 anticlockwise", f.Sensitivity2N, ""),
        report("Impulse Speed Sensor", f.ImpRev, "1024"),
        report("Impulse Speed Sensor ind.", f.ImpRev2, "60"),
        report("Max Speed", f.MaxSpeed, "10000"),
        selector(kAnalogue, "Out1", f.ComboBox11, 1),
        selector(kAnalogue, "Out2", f.ComboBox13, 1),
        selector(kAnalogue, "Out3", f.ComboBox15, 1),
        selector(kAnalogue, "Out1_range", f.ComboBox12, 1),
        selector(kAnalogue, "Out2_range", f.ComboBox14, 1),
        selector(kAnalogue, "CurrentOUT", f.Current, 1),
        selector(kAnalogue, "CurrentRange", f.Current_range, 1),
        selector(kCan, "CANONOFF", f.CANONOFF, 1),
        text("CANReceiveIdentifier", f.ReceiveIdentifier, "300"),
        selector(kCan, "CANSpeed", f.CANSpeed, 1),
        selector(kCan, "CANIdentifier", f.Identifier, 0),
        selector(kCan, "CANFormat", f.CAN_Format, 0),
        selector(kCan, "CANFormat2", f.CAN_Format2, 0),
    };
    for (int k = 1; k <= ParameterForm::kCanMessages; ++k)
        keys.push_back(text("CANTransmitt" + std::to_string(k),
                            f.CanMessages[static_cast<size_t>(k - 1)].id, k == 1 ? "304" : ""));
    for (int k = 1; k <= ParameterForm::kCanMessages; ++k)
        keys.push_back(selector(kCan, "CANSampleRate" + std::to_string(k),
                                f.CanMessages[static_cast<size_t>(k - 1)].rate, 1, Rule::Rate));
    keys.push_back(selector(kFilter, "A", f.ComboFilterA, 1));
    keys.push_back(selector(kFilter, "B", f.ComboFilterB, 1));
    keys.push_back(selector(kFilter, "C", f.ComboFilterC, 1));
    keys.push_back(selector(kFilter, "D", f.ComboFilterD, 1));
    keys.push_back(alarm("Tmin1", f.E_AlarmMin1, f.RatedTorque1, true, "-1000"));
    keys.push_back(alarm("Tmax1", f.E_AlarmMax1, f.RatedTorque1, false, "1000"));
    keys.push_back(alarm("Tmin2", f.E_AlarmMin2, f.RatedTorque2, true, "-1000", true));
    keys.push_back(alarm("Tmax2", f.E_AlarmMax2, f.RatedTorque2, false, "1000", true));
    keys.push_back(alarm("Nmin", f.Edit37, f.MaxSpeed, true, "-10000"));
    keys.push_back(alarm("Nmax", f.Edit38, f.MaxSpeed, false, "10000"));
    return keys;
}

// Texts are compared without the blanks around them: the form pads the
// values the stator returns, and the ini file keeps none around a value.
bool sameText(const std::string& a, const std::string& b) {
    return platform::trim(a) == platform::trim(b);
}

// A value stays on its line: a line break in a control's text would start
// keys of its own in the file.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// The key's name and value as saving writes them.
std::pair<std::string, std::string> savedEntry(const FileKey& k,
                                               const platform::IniFile& defaults) {
    std::string marked = ParameterFiles::kMark;
    marked.append(k.key);
    switch (k.rule) {
        case Rule::Report:
            return {k.key, k.text->text()};
        case Rule::Selector: {
            if (!k.choice->hasSelection()) return {marked, "-1"};
            const long byDefault = defaults.readInteger(k.section, k.key, -1);
            return {k.choice->index() == byDefault ? k.key : marked, k.choice->selectedText()};
        }
        case Rule::Text: {
            const bool asDefault =
                sameText(k.text->text(), defaults.readString(k.section, k.key, ""));
            return {asDefault ? k.key : marked, k.text->text()};
        }
        case Rule::Rate: {
            const std::string shown = k.choice->selectedText();
            const bool asDefault = !platform::trim(shown).empty() &&
                                   sameText(shown, defaults.readString(k.section, k.key, ""));
            return {asDefault ? k.key : marked, shown};
        }
        case Rule::Alarm: {
            std::string byDefault = k.minimum ? "-" : "";
            byDefault.append(platform::trim(k.rated->text()));
            const bool asDefault =
                !platform::trim(k.text->text()).empty() && sameText(k.text->text(), byDefault);
            return {asDefault ? k.key : marked, k.text->text()};
        }
    }
    return {marked, ""};
}

bool hasKey(const platform::IniFile& file, const std::string& section, const std::string& key) {
    for (const std::string& present : file.sectionKeys(section))
        if (platform::equalsIgnoreCase(present, key)) return true;
    return false;
}

// Saving writes the entry's text, so a text that names an entry selects it
// (rate "100" is the entry "100", not index 100); otherwise a decimal integer
// is the entry index; anything else gives the default.
int loadedIndex(const std::string& value, const ChoiceControl& box, int byDefault) {
    const auto& entries = box.entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (sameText(entries[i], value)) return static_cast<int>(i);
    if (const auto index = platform::parseInt(value))
        return *index >= 0 && *index <= INT_MAX ? static_cast<int>(*index) : ChoiceControl::kNone;
    return byDefault;
}

// The name a setting was saved under: plain when it is the default, marked
// when it is not; none when the file does not hold the setting.
std::optional<std::string> savedName(const platform::IniFile& file, const FileKey& k) {
    if (hasKey(file, k.section, k.key)) return k.key;
    const std::string marked = ParameterFiles::kMark + k.key;
    if (k.rule != Rule::Report && hasKey(file, k.section, marked)) return marked;
    return std::nullopt;
}

}  // namespace

std::string ParameterFiles::defaultsPath() {
    return platform::joinPath(platform::programDir(), kDefaultsFileName);
}

platform::Status ParameterFiles::save(const std::string& path, const std::string& defaultsPath,
                                      const std::string& hardwareCode) const {
    const platform::IniFile defaults(defaultsPath);
    platform::IniFile file(path);
    const char ranges = hardwarePosition(hardwareCode, 4);
    const bool secondRange = ranges == '1' || ranges == '2';
    for (const FileKey& k : fileKeys(form_)) {
        if (k.secondRange && !secondRange) continue;
        const auto [key, value] = savedEntry(k, defaults);
        // The other name may hold a value from an earlier save that loading would find.
        const std::string other = key == k.key ? ParameterFiles::kMark + k.key : k.key;
        if (!file.writeString(k.section, key, oneLine(value)) || !file.eraseKey(k.section, other))
            return platform::Status::failed("The parameter file " + path +
                                            " could not be written.");
    }
    return platform::Status::done();
}

platform::Status ParameterFiles::load(const std::string& path) {
    const platform::IniFile file(path);
    if (!file.exists())
        return platform::Status::failed("The parameter file " + path + " does not exist.");
    for (const FileKey& k : fileKeys(form_)) {
        // A changed setting is saved under its marked name only; reading the
        // plain names alone would bring back the defaults in its place.
        const auto name = savedName(file, k);
        if (k.text) {
            k.text->setText(name ? file.readString(k.section, *name, "") : k.loadText);
        } else if (!name) {
            k.choice->select(k.loadIndex);
        } else {
            k.choice->select(
                loadedIndex(file.readString(k.section, *name, ""), *k.choice, k.loadIndex));
        }
    }
    return platform::Status::done();
}

}  // namespace torvex
