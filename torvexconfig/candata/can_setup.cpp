/*
 * Joins the CAN setup form to the options file, to the main window's transmit-message identifiers
 * and to the plot target. FormCreate loads the file, gives rows 0..2 their house colours while
 * they sit at index 0, then pushes each row's plot channel and the stored graph settings, in that
 * order, so the plot gets the colours already chosen. A "Value" choice looks up a preset by its
 * text and, when an identifier can be found, overwrites five controls of the row. Apply saves the
 * rows, applies every plot channel again, then saves the recording options.
 */
#include "can_setup.h"

#include "torvexconfig/parameters/parameter_form.h"

#include <optional>

namespace torvex {

namespace {

// A "Value" entry and what it fills in. Identifiers come from the main
// window's transmit messages (Edit1..Edit11 are messages 1..11): the first
// message when its edit is enabled, else the fallback; without a fallback a
// disabled first message leaves the row alone.
struct CanPreset {
    // Must equal a "Value" entry text exactly, since presetFor compares whole strings.
    const char* value;
    int message;
    int fallback;  // 0: none
    const char* name;
    const char* byte;
    const char* multiplier;
    const char* axis;
};
// Messages 1..4 carry torque in bytes 7..4 and speed B in bytes 3..0,
// messages 7 and 8 torque and speed A, message 11 the stator temperature.
constexpr CanPreset kPresets[] = {
    {"Torque1 Filter A", 1, 7, "Torque1 FilterA / Nm", "Byte4-7", "0.001", "Torque"},
    {"Torque1 Filter B", 2, 8, "Torque1 FilterB / Nm", "Byte4-7", "0.001", "Torque"},
    {"Torque2 Filter A", 3, 0, "Torque2 FilterA / Nm", "Byte4-7", "0.001", "Torque"},
    {"Torque2 Filter B", 4, 0, "Torque2 FilterB / Nm", "Byte4-7", "0.001", "Torque"},
    {"Speed A ind.", 7, 8, "Speed A / rpm", "Byte0-3", "0.1", "Speed"},
    {"Speed B mag/opt", 1, 2, "Speed B / rpm", "Byte0-3", "0.1", "Speed"},
    {"Temperature Stator", 11, 0, "Temperature / °C", "Byte4-7", "0.001", "Temperature"},
};

const CanPreset* presetFor(const std::string& value) {
    for (const CanPreset& preset : kPresets)
        if (value == preset.value) return &preset;
    return nullptr;
}

std::optional<std::string> presetIdentifier(const ParameterForm& parameters,
                                            const CanPreset& preset) {
    // Message numbers are 1-based, so message m is CanMessages[m - 1]. "Speed B mag/opt" reads
    // message 1, or message 2 when message 1's edit is disabled.
    const TextControl& first = parameters.CanMessages[static_cast<size_t>(preset.message - 1)].id;
    if (first.enabled()) return first.text();
    // For example, "Torque2 Filter A" with message 3 disabled gives no identifier, and
    // ComboBox100Change then leaves the row unchanged.
    if (preset.fallback == 0) return std::nullopt;
    // The fallback's text is used whether or not its own edit is enabled.
    return parameters.CanMessages[static_cast<size_t>(preset.fallback - 1)].id.text();
}

int colourIndex(unsigned rgb) {
    const std::vector<CanColour>& colours = canColourList();
    // Some colours share an rgb value, so the first match wins. 0xFFFFFF gives "White" (15), not
    // "Window", and 0x008784 gives "Torque Teal" (31).
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i].rgb == rgb) return static_cast<int>(i);
    return ChoiceControl::kNone;
}

}  // namespace

CanSetup::CanSetup(CanSetupForm& form, const ParameterForm& parameters, CanGraphTarget& graph,
                   const std::string& settingsDir)
    : form_(form), parameters_(parameters), graph_(graph), file_(settingsDir) {}

void CanSetup::FormCreate() {
    file_.loadSetup(form_);
    selectHouseColours();
    for (int i = 0; i < kCanChannels; ++i) graph_.applyPlotChannel(i, plotChannel(i));
    graph_.applyGraphSettings(file_.loadGraphSettings());
}

void CanSetup::selectHouseColours() {
    for (size_t i = 0; i < std::size(kHouseColours); ++i) {
        ChoiceControl& colour = form_.rows[i].Color;
        // Index 0 is "Black", so a row saved as Black in the file is also switched to its house
        // colour.
        if (colour.index() == 0) colour.select(colourIndex(kHouseColours[i]));
    }
}

void CanSetup::ComboBox100Change(int row) {
    // Rows outside 0..15 are ignored.
    if (row < 0 || row >= kCanChannels) return;
    CanChannelRow& r = form_.rows[static_cast<size_t>(row)];
    const CanPreset* preset = presetFor(r.Value.selectedText());
    if (!preset) return;  // "Custom" or the empty entry
    const std::optional<std::string> identifier = presetIdentifier(parameters_, *preset);
    if (!identifier) return;
    r.Identifier.setText(*identifier);
    r.CustomName.setText(preset->name);
    // The preset's byte and axis texts match list entries exactly, so selectText finds them.
    r.Byte.selectText(preset->byte);
    r.Multiplier.setText(preset->multiplier);
    r.YAxis.selectText(preset->axis);
}

bool CanSetup::BitBtn1Click() {
    bool written = file_.saveRows(form_);
    // The plot is updated even when the row save failed.
    for (int i = 0; i < kCanChannels; ++i) graph_.applyPlotChannel(i, plotChannel(i));
    // saveRecordingOptions comes before && so it runs whatever the row save returned; both results
    // count.
    written = file_.saveRecordingOptions(form_) && written;
    return written;
}

CanPlotChannel CanSetup::plotChannel(int row) const {
    const CanChannelRow& r = form_.rows[static_cast<size_t>(row)];
    CanPlotChannel channel;
    channel.title = r.CustomName.text();
    channel.axis = r.YAxis.index();
    if (r.Color.hasSelection())
        channel.rgb = canColourList()[static_cast<size_t>(r.Color.index())].rgb;
    // Only the first entry, "ON", makes the channel visible.
    channel.visible = r.on();
    return channel;
}

}  // namespace torvex
