#include "menu_table.h"

namespace torvex {

const std::vector<MenuRow>& mainMenuRows() {
    static const std::vector<MenuRow> rows = {
        {"&File", "LoadParameter1", "&Load Parameter", nullptr},
        {"&File", "SaveParameter1", "&Save Parameter", nullptr},
        {"&File", "PrintSetup1", "&Print Setup", nullptr},
        {"&File", "Print1", "&Print", "Ctrl+P"},
        {"&File", "Quit1", "&Quit", nullptr},
        {"&Torquemeter", "LoadConfigurationOKV1", "&Reload all values from stator", nullptr},
        {"&Torquemeter", "SendAll1", "&Send All values to stator", nullptr},
        {"&Torquemeter", "Torque01", "Set &Torque output =0", nullptr},
        {"&Torquemeter", "estSignal1", "T&est Signal on", nullptr},
        {"&Torquemeter", "ReadParameter1", "Read &Parameter from rotor", nullptr},
        {"&COM-Port", "Open1", "Open", nullptr},
        {"&COM-Port", "Close1", "Close", nullptr},
        {"&COM-Port", "Options1", "Options", nullptr},
        {"Terminal", "erminal1", nullptr, nullptr},
        {"&Service", "SetupInducticePowerSupply1", "&Setup Inductice Power Supply", nullptr},
        {"&Service", "SetupSpeedSensors1", "S&etup Speed Sensors", nullptr},
        {"&Service", "SpecialRZFunction1", "Special RZ Function", nullptr},
        {"&Service", "Diagnostics1", "Diagnostics", nullptr},
        {"&Service", "Simulate1", "Simulate", nullptr},
        {"&Service", "Firmwareupdate1", "&Firmware Update", nullptr},
        {"Measure", "Serial1", "Serial", nullptr},
        {"Measure", "CAN2", "CAN", nullptr},
        {"&RZ2", "LowRange1", "&Low Range (Torque1)", "Ctrl+D"},
        {"&RZ2", "HighRange1", "&High Range (Torque2)", nullptr},
        {"&Info", "About1", "About", nullptr},
        {"Help", "Help1", nullptr, nullptr},
        {kComTestMenu, "Open2", "Open", nullptr},
        {kComTestMenu, "Close2", "Close", nullptr},
        {kComTestMenu, "Option1", "Option", nullptr},
        {kComTestMenu, "Kalibrieren1", "Kalibrieren", nullptr},
        {kComTestMenu, "Messen1011", "Messen", nullptr},
        {kComTestMenu, "stromtest1", "stromtest", nullptr},
    };
    return rows;
}

}  // namespace torvex
