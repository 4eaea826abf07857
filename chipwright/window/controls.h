#pragma once

// The window's controls as typed members. The pages build them under their
// design names (tests and help topics find them so); BindControls finds each
// one once, from the tables in controls.cpp, when the window is made.

#include "chipwright/core/automatic.h"
#include "chipwright/core/device_table.h"
#include "chipwright/core/settings.h"
#include "platform/status.h"

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class RadioGroup;
}

namespace chipwright {

// NOLINTBEGIN(readability-identifier-naming): the members carry the design names.
struct Controls {
    // The frame above the pages.
    QComboBox* DeviceType = nullptr;
    QComboBox* Baudrate = nullptr;
    QLineEdit* ComPortEdit = nullptr;
    QLineEdit* AttemptsEdit = nullptr;
    QPushButton* ConnectButton = nullptr;
    QPushButton* DisconnectButton = nullptr;
    QPushButton* AbortBtn = nullptr;
    QPushButton* QuitButton = nullptr;

    // "Automatic": the step images and labels in AutoStep order.
    std::array<QLabel*, kAutoStepCount> stepImages{};
    std::array<QLabel*, kAutoStepCount> stepLabels{};
    QLineEdit* Edit16 = nullptr;  // file to program
    QLineEdit* Edit17 = nullptr;  // call address

    // "BootROM_Functions".
    QPushButton* BootRomWriteFileButton = nullptr;
    QPushButton* BootRomWriteByteButton = nullptr;
    QPushButton* BootRomCallButton = nullptr;
    QPushButton* BootRomReadButton = nullptr;
    QPushButton* BootRomGetChecksumButton = nullptr;
    QLineEdit* BootRomWriteFile_FileEdit = nullptr;
    QLineEdit* BootRomWriteFile_AddrEdit = nullptr;
    QLineEdit* BootRomWriteByte_ByteEdit = nullptr;
    QLineEdit* BootRomWriteByte_AddrEdit = nullptr;
    QLineEdit* BootRomCall_AddrEdit = nullptr;
    QLineEdit* BootRomRead_CountEdit = nullptr;
    QLineEdit* BootRomRead_AddrEdit = nullptr;
    QLineEdit* BootRomRead_ToFileEdit = nullptr;

    // "Flash_Functions".
    QPushButton* FFProgWordButton = nullptr;
    QLineEdit* FFProgFile_FileEdit = nullptr;
    QLineEdit* FFProgWord_AddrEdit = nullptr;
    QLineEdit* FFProgWord_PatternEdit = nullptr;
    QLineEdit* FFRead_AddrEdit = nullptr;
    QLineEdit* FFCall_AddrEdit = nullptr;
    QLineEdit* BlockTransferOffsetEdit = nullptr;
    QCheckBox* BlockTransferCheckBox = nullptr;
    QLabel* Label18 = nullptr;
    std::array<QLabel*, kSectorLabelCount> sectorLabels{};  // Label_S1..Label_S9
    std::array<QFrame*, kSectorShapeCount> sectors{};       // Sec1..Sec20

    // "Options".
    QLineEdit* Edit20 = nullptr;  // working directory
    QLineEdit* Edit21 = nullptr;  // user directory
    QLineEdit* Edit22 = nullptr;  // chip-erase time-out
    QLineEdit* Edit23 = nullptr;  // sector-erase time-out
    QCheckBox* CreateTrace = nullptr;

    // "Signals".
    platform::RadioGroup* RB_ONLINE = nullptr;
    platform::RadioGroup* RB_RESET = nullptr;
    platform::RadioGroup* RG_OL_LEVEL = nullptr;
    platform::RadioGroup* RB_RST_LEVEL = nullptr;
    QLineEdit* ResetTimeEdit = nullptr;

    // "External Flash": chip selects 0..6.
    QCheckBox* CB_ExtFlash_enable = nullptr;
    std::array<QCheckBox*, kChipSelectCount> CS{};
    std::array<QCheckBox*, kChipSelectCount> CE{};
    std::array<QLineEdit*, kChipSelectCount> ASR{};
    std::array<QLineEdit*, kChipSelectCount> ACR{};
    std::array<QLineEdit*, kChipSelectCount> AWR{};
};
// NOLINTEND(readability-identifier-naming)

// Object names of the step image and label of automatic mode.
const char* StepImageName(AutoStep step);
const char* StepLabelName(AutoStep step);

// Every name the tables hold, with the class its control must be.
struct ControlName {
    std::string name;
    const char* className;
};
std::vector<ControlName> ControlNames();

// Finds every control of the tables under `window`; fails naming each one that
// is missing or of another class.
platform::Status BindControls(QWidget& window, Controls& controls);

}  // namespace chipwright
