/*
 * Two tables describe the main window's menu bar as data: one row for each top-level menu and one
 * row for each item. Each row names a MainMenu member by pointer-to-member and gives its object
 * name, its caption and, for items, an optional shortcut. Item rows name the menu they belong to,
 * or nullptr when the item stands on the bar itself. Both tables are built on the first call and
 * returned by reference, so every caller shares one read-only copy.
 */
#include "menu_table.h"

namespace torvex {

// There are eight rows, in bar order. A & in a caption marks the mnemonic letter, and "Measure"
// and "COM-Test" have none.
const std::vector<MenuBarRow>& menuBarRows() {
    using M = MainMenu;
    // As a function-local static, the table is initialised once, safely even across threads, and
    // lives until the program exits, so the returned reference never dangles.
    static const std::vector<MenuBarRow> rows = {
        {&M::FileMenu, "File", "&File"},
        {&M::TorquemeterMenu, "Torquemeter", "&Torquemeter"},
        {&M::ComPortMenu, "COMPort", "&COM-Port"},
        {&M::ServiceMenu, "Service", "&Service"},
        {&M::MeasureMenu, "Measure", "Measure"},
        {&M::RZ2Menu, "RZ2", "&RZ2"},
        {&M::InfoMenu, "Info", "&Info"},
        {&M::ComTestMenu, "COMTest", "COM-Test"},
    };
    return rows;
}

const std::vector<MenuRow>& mainMenuRows() {
    using M = MainMenu;
    // Items are grouped by menu in the bar's order. The two rows with a nullptr menu, "Terminal"
    // and "Help", sit directly after the items of the menu before them. Only Print1 (Ctrl+P) and
    // LowRange1 (Ctrl+D) carry shortcuts.
    static const std::vector<MenuRow> rows = {
        {&M::FileMenu, &M::LoadParameter1, "LoadParameter1", "&Load Parameter", nullptr},
        {&M::FileMenu, &M::SaveParameter1, "SaveParameter1", "&Save Parameter", nullptr},
        {&M::FileMenu, &M::PrintSetup1, "PrintSetup1", "&Print Setup", nullptr},
        {&M::FileMenu, &M::Print1, "Print1", "&Print", "Ctrl+P"},
        {&M::FileMenu, &M::Quit1, "Quit1", "&Quit", nullptr},
        {&M::TorquemeterMenu, &M::LoadConfigurationOKV1, "LoadConfigurationOKV1",
         "&Reload all values from stator", nullptr},
        {&M::TorquemeterMenu, &M::SendAll1, "SendAll1", "&Send All values to stator", nullptr},
        {&M::TorquemeterMenu, &M::Torque01, "Torque01", "Set &Torque output =0", nullptr},
        {&M::TorquemeterMenu, &M::estSignal1, "estSignal1", "T&est Signal on", nullptr},
        {&M::TorquemeterMenu, &M::ReadParameter1, "ReadParameter1", "Read &Parameter from rotor",
         nullptr},
        {&M::ComPortMenu, &M::Open1, "Open1", "Open", nullptr},
        {&M::ComPortMenu, &M::Close1, "Close1", "Close", nullptr},
        {&M::ComPortMenu, &M::Options1, "Options1", "Options", nullptr},
        {nullptr, &M::erminal1, "erminal1", "Terminal", nullptr},
        {&M::ServiceMenu, &M::SetupInducticePowerSupply1, "SetupInducticePowerSupply1",
         "&Setup Inductice Power Supply", nullptr},
        {&M::ServiceMenu, &M::SetupSpeedSensors1, "SetupSpeedSensors1", "S&etup Speed Sensors",
         nullptr},
        {&M::ServiceMenu, &M::SpecialRZFunction1, "SpecialRZFunction1", "Special RZ Function",
         nullptr},
        {&M::ServiceMenu, &M::Diagnostics1, "Diagnostics1", "Diagnostics", nullptr},
        {&M::ServiceMenu, &M::Simulate1, "Simulate1", "Simulate", nullptr},
        {&M::ServiceMenu, &M::Firmwareupdate1, "Firmwareupdate1", "&Firmware Update", nullptr},
        {&M::MeasureMenu, &M::Serial1, "Serial1", "Serial", nullptr},
        {&M::MeasureMenu, &M::CAN2, "CAN2", "CAN", nullptr},
        {&M::RZ2Menu, &M::LowRange1, "LowRange1", "&Low Range (Torque1)", "Ctrl+D"},
        {&M::RZ2Menu, &M::HighRange1, "HighRange1", "&High Range (Torque2)", nullptr},
        {&M::InfoMenu, &M::About1, "About1", "About", nullptr},
        {nullptr, &M::Help1, "Help1", "Help", nullptr},
        {&M::ComTestMenu, &M::Open2, "Open2", "Open", nullptr},
        {&M::ComTestMenu, &M::Close2, "Close2", "Close", nullptr},
        {&M::ComTestMenu, &M::Option1, "Option1", "Option", nullptr},
        {&M::ComTestMenu, &M::Kalibrieren1, "Kalibrieren1", "Kalibrieren", nullptr},
        {&M::ComTestMenu, &M::Messen1011, "Messen1011", "Messen", nullptr},
        {&M::ComTestMenu, &M::stromtest1, "stromtest1", "stromtest", nullptr},
    };
    return rows;
}

}  // namespace torvex
