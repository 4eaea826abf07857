#pragma once

#include "torvexconfig/parameters/form_controls.h"

#include <array>
#include <string>
#include <vector>

namespace torvex {

inline constexpr int kCanChannels = 16;

// The value axes of the CAN plot, in the order of the "Y-Axis" lists.
enum class CanAxis { Torque = 0, Speed = 1, Temperature = 2 };
inline constexpr int kCanAxes = 3;

// One row of "CAN setup", row i: the controls the CAN window reads on every
// frame, so a change decodes at once, before "Apply".
struct CanChannelRow {
    ChoiceControl Value;     // ComboBox100+i: the presets, "Custom" and an empty entry
    ChoiceControl YAxis;     // ComboBox120+i: "Torque", "Speed", "Temperature"
    ChoiceControl OnOff;     // ComboBox140+i: "ON", "OFF"
    ChoiceControl Color;     // ColorBox(i+1): the names of canColourList()
    TextControl Identifier;  // Edit(i+1): decimal CAN identifier
    TextControl CustomName;  // Edit120+i: the legend title
    ChoiceControl Byte;      // ComboBox160+i: "Byte0-3", "Byte4-7"
    TextControl Multiplier;  // Edit140+i

    bool on() const { return OnOff.index() == 0; }
    // "Byte4-7" takes data bytes 0..3 of a frame, "Byte0-3" bytes 4..7.
    bool firstDataHalf() const { return Byte.index() == 1; }
};

// The widget-free state of "CAN setup": sixteen rows and the recording options.
struct CanSetupForm {
    CanSetupForm();

    std::array<CanChannelRow, kCanChannels> rows;
    ChoiceControl ComboBox1;    // "Data save every": "10ms" .. "1h"
    ChoiceControl RadioGroup1;  // "Time Format": "ms", "time", "date / time", "wintime"
    TextControl Edit17;         // "Countdown save/s"

    // The recording interval of the selected "Data save every" entry, ms.
    int recordIntervalMs() const;
};

// The colour list every "Color" box shows; the ini stores indexes into it.
// It holds the house colours rows 0..2 get by default, so the box can show
// them and the file keeps them.
struct CanColour {
    const char* name;
    unsigned rgb;  // 0xRRGGBB
};
const std::vector<CanColour>& canColourList();

// What creation and "Apply" give plot channel i.
struct CanPlotChannel {
    std::string title;
    int axis = -1;  // a CanAxis, or -1 when no "Y-Axis" entry is chosen
    unsigned rgb = 0;
    bool visible = false;  // shown and in the legend
};

// Axis limit texts as the edits below the plot hold them.
struct CanAxisLimits {
    std::string minimum;
    std::string maximum;
};

// What OptionCAN.ini keeps for the CAN window: its axis limits and time span.
struct CanGraphSettings {
    std::array<CanAxisLimits, kCanAxes> axes{{{"-100", "100"}, {"0", "3000"}, {"0", "100"}}};
    double spanDays = 5.0 / 1440;  // 5 minutes
};

// The CAN window as the set-up sees it: creation and "Apply" hand it the plot
// channels; creation also hands it the axis limits and time span of the file.
class CanGraphTarget {
public:
    virtual ~CanGraphTarget() = default;
    virtual void applyPlotChannel(int channel, const CanPlotChannel& setup) = 0;
    virtual void applyGraphSettings(const CanGraphSettings& settings) = 0;
};

// The file both windows keep their settings in, in the settings directory.
inline constexpr const char* kCanOptionsFile = "OptionCAN.ini";

}  // namespace torvex
