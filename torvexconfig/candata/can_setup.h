#pragma once

#include "can_options_file.h"
#include "can_setup_form.h"

#include <string>

namespace torvex {

struct ParameterForm;

// The engine of "CAN setup": loads the rows from OptionCAN.ini, fills a row
// from the main window's CAN transmission identifiers, and on "Apply" writes
// the rows and hands them to the CAN window. The form it works on is the live
// configuration the CAN window decodes by.
class CanSetup {
public:
    // House colours of rows 0..2 while their colour index is 0, as the CAN
    // window colours its torque, speed and temperature axes.
    static constexpr unsigned kHouseColours[3] = {0x008784, 0x4F2454, 0xE74011};

    CanSetup(CanSetupForm& form, const ParameterForm& parameters, CanGraphTarget& graph,
             const std::string& settingsDir);

    CanSetupForm& form() { return form_; }
    const CanOptionsFile& file() const { return file_; }

    // Loads the file into the form and gives the CAN window its plot
    // channels, axis limits and time span.
    void FormCreate();
    // The user chose a "Value" entry in this row: a preset fills the row.
    void ComboBox100Change(int row);
    // "Apply": writes every row and the recording options, applies every
    // row to the plot. False when the file could not be written (the plot
    // is applied all the same).
    bool BitBtn1Click();

    // What a row gives its plot channel.
    CanPlotChannel plotChannel(int row) const;

private:
    // Rows 0..2 left at the first colour show their house colour.
    void selectHouseColours();

    CanSetupForm& form_;
    const ParameterForm& parameters_;
    CanGraphTarget& graph_;
    CanOptionsFile file_;
};

}  // namespace torvex
