#pragma once

#include <vector>

class QAction;
class QMenu;

namespace torvex {

// The main menu as typed members, named as the window design names its items.
struct MainMenu {
    QMenu* FileMenu = nullptr;
    QMenu* TorquemeterMenu = nullptr;
    QMenu* ComPortMenu = nullptr;
    QMenu* ServiceMenu = nullptr;
    QMenu* MeasureMenu = nullptr;
    QMenu* RZ2Menu = nullptr;
    QMenu* InfoMenu = nullptr;
    QMenu* ComTestMenu = nullptr;  // shown only with command-line parameters

    QAction* LoadParameter1 = nullptr;
    QAction* SaveParameter1 = nullptr;
    QAction* PrintSetup1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Quit1 = nullptr;
    QAction* LoadConfigurationOKV1 = nullptr;
    QAction* SendAll1 = nullptr;
    QAction* Torque01 = nullptr;
    QAction* estSignal1 = nullptr;
    QAction* ReadParameter1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* Options1 = nullptr;
    QAction* erminal1 = nullptr;
    QAction* SetupInducticePowerSupply1 = nullptr;
    QAction* SetupSpeedSensors1 = nullptr;
    QAction* SpecialRZFunction1 = nullptr;
    QAction* Diagnostics1 = nullptr;
    QAction* Simulate1 = nullptr;
    QAction* Firmwareupdate1 = nullptr;
    QAction* Serial1 = nullptr;
    QAction* CAN2 = nullptr;
    QAction* LowRange1 = nullptr;
    QAction* HighRange1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* Open2 = nullptr;
    QAction* Close2 = nullptr;
    QAction* Option1 = nullptr;
    QAction* Kalibrieren1 = nullptr;
    QAction* Messen1011 = nullptr;
    QAction* stromtest1 = nullptr;
};

// A top-level menu of the menu bar.
struct MenuBarRow {
    QMenu* MainMenu::*member;
    const char* objectName;
    const char* caption;
};

// One item. An item without a menu is a command on the menu bar itself
// ("Terminal", "Help").
struct MenuRow {
    QMenu* MainMenu::*menu;  // nullptr: on the menu bar
    QAction* MainMenu::*member;
    const char* objectName;
    const char* caption;
    const char* shortcut;  // key sequence or nullptr
};

// In menu bar order; the item rows follow their menu's place.
const std::vector<MenuBarRow>& menuBarRows();
const std::vector<MenuRow>& mainMenuRows();

}  // namespace torvex
