/*
 * Binds the typed pointers in Controls to the window's widgets by object name, and lists every
 * name expected with its class. Tables pair each design name with a pointer-to-member slot in
 * Controls; numbered series build their names from a prefix and an index, and the step table gives
 * an image and a label name per AutoStep. VisitAll walks all of them in one fixed order and hands
 * each (name, slot) pair to the Visitor function for that widget class. BindControls passes
 * Finders that look each widget up and collect misses, while ControlNames passes Listers that only
 * record name and class, so both draw on the same tables.
 */
#include "controls.h"

#include "platform/gui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace chipwright {

namespace {

// A control that occurs once: its object name and the Controls member that receives its pointer.
template <class T>
struct Row {
    const char* name;
    // Pointer to data member: `c.*member` yields the slot itself as a reference, so a visitor can
    // write the found widget into it.
    T* Controls::*member;
};

using C = Controls;

// Tables are split by widget class because VisitAll picks the visitor function by class; a control
// needs both a member in Controls and a row here, or its pointer stays null.
const Row<QComboBox> kComboBoxes[] = {
    {"DeviceType", &C::DeviceType},
    {"Baudrate", &C::Baudrate},
};

const Row<QPushButton> kButtons[] = {
    {"ConnectButton", &C::ConnectButton},
    {"DisconnectButton", &C::DisconnectButton},
    {"AbortBtn", &C::AbortBtn},
    {"QuitButton", &C::QuitButton},
    {"BootRomWriteFileButton", &C::BootRomWriteFileButton},
    {"BootRomWriteByteButton", &C::BootRomWriteByteButton},
    {"BootRomCallButton", &C::BootRomCallButton},
    {"BootRomReadButton", &C::BootRomReadButton},
    {"BootRomGetChecksumButton", &C::BootRomGetChecksumButton},
    {"FFProgWordButton", &C::FFProgWordButton},
};

const Row<QLineEdit> kEdits[] = {
    {"ComPortEdit", &C::ComPortEdit},
    {"AttemptsEdit", &C::AttemptsEdit},
    {"Edit16", &C::Edit16},
    {"Edit17", &C::Edit17},
    {"BootRomWriteFile_FileEdit", &C::BootRomWriteFile_FileEdit},
    {"BootRomWriteFile_AddrEdit", &C::BootRomWriteFile_AddrEdit},
    {"BootRomWriteByte_ByteEdit", &C::BootRomWriteByte_ByteEdit},
    {"BootRomWriteByte_AddrEdit", &C::BootRomWriteByte_AddrEdit},
    {"BootRomCall_AddrEdit", &C::BootRomCall_AddrEdit},
    {"BootRomRead_CountEdit", &C::BootRomRead_CountEdit},
    {"BootRomRead_AddrEdit", &C::BootRomRead_AddrEdit},
    {"BootRomRead_ToFileEdit", &C::BootRomRead_ToFileEdit},
    {"FFProgFile_FileEdit", &C::FFProgFile_FileEdit},
    {"FFProgWord_AddrEdit", &C::FFProgWord_AddrEdit},
    {"FFProgWord_PatternEdit", &C::FFProgWord_PatternEdit},
    {"FFRead_AddrEdit", &C::FFRead_AddrEdit},
    {"FFCall_AddrEdit", &C::FFCall_AddrEdit},
    {"BlockTransferOffsetEdit", &C::BlockTransferOffsetEdit},
    {"Edit20", &C::Edit20},
    {"Edit21", &C::Edit21},
    {"Edit22", &C::Edit22},
    {"Edit23", &C::Edit23},
    {"ResetTimeEdit", &C::ResetTimeEdit},
};

const Row<QCheckBox> kCheckBoxes[] = {
    {"BlockTransferCheckBox", &C::BlockTransferCheckBox},
    {"CreateTrace", &C::CreateTrace},
    {"CB_ExtFlash_enable", &C::CB_ExtFlash_enable},
};

const Row<QLabel> kLabels[] = {
    {"Label18", &C::Label18},
};

const Row<platform::RadioGroup> kRadioGroups[] = {
    {"RB_ONLINE", &C::RB_ONLINE},
    {"RB_RESET", &C::RB_RESET},
    {"RG_OL_LEVEL", &C::RG_OL_LEVEL},
    {"RB_RST_LEVEL", &C::RB_RST_LEVEL},
};

// Numbered controls: prefix + number, numbers from `first` on.
template <class T, size_t N>
struct Series {
    // Names are prefix plus number, for example "Label_S" with first 1 gives Label_S1 for array
    // index 0 and Label_S2 for index 1.
    const char* prefix;
    int first;
    // The member array's size N fixes how many names the series yields, so the table cannot list
    // more or fewer controls than the array holds.
    std::array<T*, N> Controls::*member;
};

const Series<QLabel, kSectorLabelCount> kSectorLabels = {"Label_S", 1, &C::sectorLabels};
const Series<QFrame, kSectorShapeCount> kSectors = {"Sec", 1, &C::sectors};
// These start at 0, so CS0, CE0 fill index 0 and the name's digit equals the chip-select number.
const Series<QCheckBox, kChipSelectCount> kChipSelectBoxes[] = {{"CS", 0, &C::CS},
                                                                {"CE", 0, &C::CE}};
// Three register edits per chip select: ASR0.., ACR0.., AWR0.., each at the index of its number.
const Series<QLineEdit, kChipSelectCount> kBusRegisters[] = {
    {"ASR", 0, &C::ASR}, {"ACR", 0, &C::ACR}, {"AWR", 0, &C::AWR}};

// The steps of automatic mode in AutoStep order: image and label.
constexpr const char* kStepNames[kAutoStepCount][2] = {
    {"StatusConnectImage", "StatusConnectLabel"},
    {"StatusDumpFlashloaderImage", "StatusDumpFlashloaderLabel"},
    {"StatusStartFlashloaderImage", "StatusStartFlashloaderLabel"},
    {"StatusInitFlashmodeImage", "StatusInitFlashmodeLabel"},
    {"StatusBlankCheckImage", "StatusBlankCheckLabel"},
    {"StatusFlashEraseImage", "StatusFlashEraseLabel"},
    {"StatusProgramFlashImage", "StatusProgramFlashLabel"},
    {"StatusCallApplicationImage", "StatusCallApplicationLabel"},
};

// Visits every (name, slot) pair of the tables; `visit` binds or lists it.
struct Visitor {
    // One function per widget class, since each slot is a reference to a pointer of that exact
    // type.
    std::function<void(const std::string&, QComboBox*&)> comboBox;
    std::function<void(const std::string&, QPushButton*&)> button;
    std::function<void(const std::string&, QLineEdit*&)> edit;
    std::function<void(const std::string&, QCheckBox*&)> checkBox;
    std::function<void(const std::string&, QLabel*&)> label;
    std::function<void(const std::string&, QFrame*&)> frame;
    std::function<void(const std::string&, platform::RadioGroup*&)> radioGroup;
};

template <class T, class F>
void VisitRows(const Row<T>* rows, size_t count, Controls& c, const F& f) {
    // Each row's name and a writable reference to its member go to `f`.
    for (size_t i = 0; i < count; ++i) f(rows[i].name, c.*(rows[i].member));
}

template <class T, size_t N, class F>
void VisitSeries(const Series<T, N>& s, Controls& c, const F& f) {
    // For kSectors ("Sec", first 1) index 0 gets "Sec1" and index 19 "Sec20"; the number is built
    // before the index is used, so names and slots stay aligned.
    for (size_t i = 0; i < N; ++i)
        f(s.prefix + std::to_string(s.first + static_cast<int>(i)), (c.*(s.member))[i]);
}

// The visiting order here is the order of ControlNames' list and of the names in BindControls'
// failure text.
void VisitAll(Controls& c, const Visitor& v) {
    VisitRows(kComboBoxes, std::size(kComboBoxes), c, v.comboBox);
    VisitRows(kButtons, std::size(kButtons), c, v.button);
    VisitRows(kEdits, std::size(kEdits), c, v.edit);
    VisitRows(kCheckBoxes, std::size(kCheckBoxes), c, v.checkBox);
    VisitRows(kLabels, std::size(kLabels), c, v.label);
    VisitRows(kRadioGroups, std::size(kRadioGroups), c, v.radioGroup);
    VisitSeries(kSectorLabels, c, v.label);
    VisitSeries(kSectors, c, v.frame);
    for (const auto& s : kChipSelectBoxes) VisitSeries(s, c, v.checkBox);
    for (const auto& s : kBusRegisters) VisitSeries(s, c, v.edit);
    // Step images are QLabels too, so both columns of each row go through the label function.
    for (int i = 0; i < kAutoStepCount; ++i) {
        v.label(kStepNames[i][0], c.stepImages[static_cast<size_t>(i)]);
        v.label(kStepNames[i][1], c.stepLabels[static_cast<size_t>(i)]);
    }
}

template <class T>
std::function<void(const std::string&, T*&)> Finder(QWidget& window,
                                                    std::vector<std::string>& missing) {
    return [&window, &missing](const std::string& name, T*& slot) {
        // findChild searches all descendants for an object of class T with that name; a widget of
        // another class yields null and is reported like a missing one.
        slot = window.findChild<T*>(QString::fromStdString(name));
        // Each miss is recorded as name and expected class, e.g. "Sec3 (QFrame)"; the slot is left
        // null.
        if (!slot) missing.push_back(name + " (" + T::staticMetaObject.className() + ")");
    };
}

template <class T>
std::function<void(const std::string&, T*&)> Lister(std::vector<ControlName>& names) {
    // The slot is ignored; only the name and T's Qt class name are kept.
    return [&names](const std::string& name, T*&) {
        names.push_back({name, T::staticMetaObject.className()});
    };
}

}  // namespace

const char* StepImageName(AutoStep step) {
    // The enum's value is the row index, so kStepNames rows must follow AutoStep order.
    return kStepNames[static_cast<int>(step)][0];
}

const char* StepLabelName(AutoStep step) {
    return kStepNames[static_cast<int>(step)][1];
}

std::vector<ControlName> ControlNames() {
    std::vector<ControlName> names;
    // A fresh Controls only supplies slots for the visitor's signature; the Listers never write to
    // it.
    Controls unused;
    // Aggregate initialisation is positional, so the Listers must follow Visitor's member order:
    // combo box, button, edit, check box, label, frame, radio group.
    VisitAll(unused, {Lister<QComboBox>(names), Lister<QPushButton>(names),
                      Lister<QLineEdit>(names), Lister<QCheckBox>(names), Lister<QLabel>(names),
                      Lister<QFrame>(names), Lister<platform::RadioGroup>(names)});
    return names;
}

platform::Status BindControls(QWidget& window, Controls& controls) {
    std::vector<std::string> missing;
    // Same positional order as Visitor's members; a swap of two Finders of different class would
    // not compile, as each function's slot type differs.
    VisitAll(controls, {Finder<QComboBox>(window, missing), Finder<QPushButton>(window, missing),
                        Finder<QLineEdit>(window, missing), Finder<QCheckBox>(window, missing),
                        Finder<QLabel>(window, missing), Finder<QFrame>(window, missing),
                        Finder<platform::RadioGroup>(window, missing)});
    if (missing.empty()) return platform::Status::done();
    // Binding has already run for every control, so found slots stay set even when this fails; the
    // text reads like "controls missing: Sec3 (QFrame) CS0 (QCheckBox)".
    std::string text = "controls missing:";
    for (const std::string& m : missing) text += " " + m;
    return platform::Status::failed(text);
}

}  // namespace chipwright
