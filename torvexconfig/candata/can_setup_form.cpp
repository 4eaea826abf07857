/*
 * Fills the form's choice lists and default texts, and turns the interval choice into
 * milliseconds. The constructor gives each of the sixteen rows the same entries, sets Multiplier
 * to "1" and sets Countdown to "0". Colour names come from canColourList, whose order is what the
 * ini's colour indexes refer to. kRecordIntervalsMs runs parallel to the ComboBox1 entries, entry
 * by entry.
 */
#include "can_setup_form.h"

namespace torvex {

namespace {

// "Data save every", in list order.
constexpr std::array<int, 17> kRecordIntervalsMs = {10,     20,     50,     100,     200,    500,
                                                    1000,   2000,   5000,   10000,   30000,  60000,
                                                    120000, 300000, 600000, 1800000, 3600000};

std::vector<std::string> valueEntries() {
    // The first seven texts are the preset keys that CanSetup looks up. "Custom" and the empty
    // last entry match no preset, so choosing them changes nothing.
    return {"Torque1 Filter A",   "Torque1 Filter B", "Torque2 Filter A",
            "Torque2 Filter B",   "Speed A ind.",     "Speed B mag/opt",
            "Temperature Stator", "Custom",           ""};
}

std::vector<std::string> colourNames() {
    std::vector<std::string> names;
    // Same order as canColourList, so a box index is a list index.
    for (const CanColour& colour : canColourList()) names.emplace_back(colour.name);
    return names;
}

}  // namespace

// These texts must stay in step with kRecordIntervalsMs: "1min" is index 11, which maps to 60000.
CanSetupForm::CanSetupForm()
    : ComboBox1({"10ms", "20ms", "50ms", "100ms", "200ms", "500ms", "1s", "2s", "5s", "10s", "30s",
                 "1min", "2min", "5min", "10min", "30min", "1h"}),
      RadioGroup1({"ms", "time", "date / time", "wintime"}) {
    for (CanChannelRow& row : rows) {
        row.Value.setEntries(valueEntries());
        row.YAxis.setEntries({"Torque", "Speed", "Temperature"});
        row.OnOff.setEntries({"ON", "OFF"});
        row.Color.setEntries(colourNames());
        row.Byte.setEntries({"Byte0-3", "Byte4-7"});
        // Each row starts with a multiplier of 1, so a raw value passes through unscaled.
        row.Multiplier.setText("1");
    }
    Edit17.setText("0");
}

int CanSetupForm::recordIntervalMs() const {
    const int index = ComboBox1.index();
    // No selection or an index outside the table gives 0 ms. Index 6, "1s", gives 1000.
    if (index < 0 || index >= static_cast<int>(kRecordIntervalsMs.size())) return 0;
    return kRecordIntervalsMs[static_cast<size_t>(index)];
}

// A function-local static, built on the first call and shared by every colour box and by the rgb
// lookup. Reordering it changes what the stored indexes mean.
const std::vector<CanColour>& canColourList() {
    // Standard colours first, then extended and system colours (with the
    // values a light desktop theme gives them), the house colours of the
    // three plot axes, then the custom entry.
    static const std::vector<CanColour> colours = {
        {"Black", 0x000000},
        {"Maroon", 0x800000},
        {"Green", 0x008000},
        {"Olive", 0x808000},
        {"Navy", 0x000080},
        {"Purple", 0x800080},
        {"Teal", 0x008080},
        {"Gray", 0x808080},
        {"Silver", 0xC0C0C0},
        {"Red", 0xFF0000},
        {"Lime", 0x00FF00},
        {"Yellow", 0xFFFF00},
        {"Blue", 0x0000FF},
        {"Fuchsia", 0xFF00FF},
        {"Aqua", 0x00FFFF},
        {"White", 0xFFFFFF},
        {"Money Green", 0xC0DCC0},
        {"Sky Blue", 0xA6CAF0},
        {"Cream", 0xFFFBF0},
        {"Medium Gray", 0xA4A0A0},
        {"Active Border", 0xB4B4B4},
        {"Active Caption", 0x99B4D1},
        {"Button Face", 0xF0F0F0},
        {"Button Shadow", 0xA0A0A0},
        {"Button Text", 0x000000},
        {"Gray Text", 0x6D6D6D},
        {"Highlight", 0x0078D7},
        {"Highlight Text", 0xFFFFFF},
        {"Info Background", 0xFFFFE1},
        {"Window", 0xFFFFFF},
        {"Window Text", 0x000000},
        {"Torque Teal", 0x008784},
        {"Speed Aubergine", 0x4F2454},
        {"Temperature Orange", 0xE74011},
        {"Custom...", 0x000000},
    };
    return colours;
}

}  // namespace torvex
