#pragma once

#include <vector>

namespace torvex {

// One entry of the main menu. An item with no parent caption is a top-level
// menu; a top-level entry with an objectName is itself a command ("Terminal",
// "Help").
struct MenuRow {
    const char* menu;        // caption of the top-level menu
    const char* objectName;  // item name (nullptr for the top-level row)
    const char* caption;     // item caption (nullptr for the top-level row)
    const char* shortcut;    // key sequence or nullptr
};

const std::vector<MenuRow>& mainMenuRows();

// The second port's menu is shown only with command-line parameters.
constexpr const char* kComTestMenu = "COM-Test";

}  // namespace torvex
