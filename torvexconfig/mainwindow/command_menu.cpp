// The stator's commands: "&Torquemeter", "&Service" and "&RZ2" items, the
// torque pop-up's command items and the parameter edits' pop-up.
#include "main_window.h"

#include "small_windows.h"
#include "torvexconfig/parameters/parameter_panels.h"
#include "torvexconfig/parameters/speed_sensor_window.h"

#include <QAction>
#include <QMenu>

namespace torvex {

namespace {

// Pairs a main-menu action with the TForm1 method its trigger calls; bindCommands walks this
// table.
struct CommandItemRow {
    QAction* MainMenu::*item;
    void (TForm1::*handler)();
};
const CommandItemRow kCommandItems[] = {
    {&MainMenu::Torque01, &TForm1::Torque01Click},
    {&MainMenu::estSignal1, &TForm1::estSignal1Click},
    {&MainMenu::SetupInducticePowerSupply1, &TForm1::SetupInducticePowerSupply1Click},
    {&MainMenu::SetupSpeedSensors1, &TForm1::SetupSpeedSensors1Click},
    {&MainMenu::SpecialRZFunction1, &TForm1::SpecialRZFunction1Click},
    {&MainMenu::LowRange1, &TForm1::LowRange1Click},
    {&MainMenu::HighRange1, &TForm1::HighRange1Click},
};

// The edits of the test report the rotor carries a copy of.
constexpr const char* kRotorReadTargets[] = {"RatedTorque1", "Sensitivity1P", "Sensitivity1N",
                                             "RatedTorque2", "Sensitivity2P", "Sensitivity2N",
                                             "SerialNo"};

}  // namespace

void TForm1::bindCommands() {
    MainMenu& m = *this;
    // setMenuHandler enables each item as it binds it, except the range items, which also follow
    // the active range.
    for (const CommandItemRow& row : kCommandItems)
        setMenuHandler(m.*row.item, [this, handler = row.handler] { (this->*handler)(); });
    // These are the torque pop-up's items from buildPopupMenu, which must have run before this.
    setMenuHandler(Torque0, [this] { Torque0Click(); });
    setMenuHandler(TestSignal1, [this] { TestSignal1Click(); });

    // The test signal's state shows only in these captions.
    commands_.estSignal1.onChanged = [this] {
        estSignal1->setText(QString::fromStdString(commands_.estSignal1.text()));
    };
    commands_.TestSignal1.onChanged = [this] {
        TestSignal1->setText(QString::fromStdString(commands_.TestSignal1.text()));
    };

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    ReadParameter2 = PopupMenu2->addAction("Read Parameter");
    ReadParameter2->setObjectName("ReadParameter2");
    // The rotor read is the menu item's: the pop-up works when it does.
    ReadParameter2->setEnabled(ReadParameter1->isEnabled());
    connect(ReadParameter1, &QAction::enabledChanged, ReadParameter2, &QAction::setEnabled);
    connect(ReadParameter2, &QAction::triggered, this, [this] { ReadParameter2Click(); });
    for (const char* name : kRotorReadTargets) {
        QWidget* target = Panels->control(name);
        // A missing edit stops the program at once, during construction.
        if (!target) qFatal("TForm1: no parameter edit %s for the popup menu", name);
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
                [this, target](const QPoint& at) { PopupMenu2->popup(target->mapToGlobal(at)); });
    }
}

void TForm1::Torque01Click() {
    commands_.Torque01Click();
}

void TForm1::estSignal1Click() {
    commands_.estSignal1Click();
}

void TForm1::Torque0Click() {
    // The pop-up item runs the same command as the menu item.
    Torque01Click();
}

void TForm1::TestSignal1Click() {
    Panels->iAnalogOutput1->setFocus();
    estSignal1Click();
}

void TForm1::SetupInducticePowerSupply1Click() {
    commands_.SetupInducticePowerSupply1Click();
}

void TForm1::SetupSpeedSensors1Click() {
    // Does nothing until setWindows supplies the speed-sensor window.
    if (windows_.Form_SpeedSensor) windows_.Form_SpeedSensor->showOver(*this);
}

void TForm1::SpecialRZFunction1Click() {
    commands_.SpecialRZFunction1Click();
}

void TForm1::LowRange1Click() {
    commands_.LowRange1Click();
}

void TForm1::HighRange1Click() {
    commands_.HighRange1Click();
}

void TForm1::ReadParameter2Click() {
    // Runs the menu item's handler only while that item is enabled, so the pop-up cannot start a
    // read that the menu would refuse.
    if (ReadParameter1->isEnabled()) ReadParameter1->trigger();
}

void TForm1::showProgressWindow(const std::string& caption) {
    // Does nothing when no progress window was supplied.
    if (windows_.FortschrittAnzeige)
        windows_.FortschrittAnzeige->showOperation(QString::fromStdString(caption));
}

}  // namespace torvex
