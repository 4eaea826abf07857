/*
 * Builds the speed sensor window, a combo box and an OK button, and forwards their events to
 * TorqueCommands. A change of choice reaches ComboBox1Change and from there speedSensorChanged; OK
 * closes the window and then calls speedSensorDone.
 */
#include "speed_sensor_window.h"

#include "form_binding.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvex {

namespace {
// Room for "Speed A inductive" in full.
constexpr int kChoiceWidth = 180;
}  // namespace

TForm_SpeedSensor::TForm_SpeedSensor(ParameterForm& form, TorqueCommands& commands, QWidget* parent)
    : QWidget(parent, Qt::Window), commands_(commands), binding_(new FormBinding(this)) {
    setObjectName("Form_SpeedSensor");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setMinimumWidth(kChoiceWidth);
    layout->addWidget(ComboBox1);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    layout->addWidget(Button1, 0, Qt::AlignHCenter);

    // FormBinding ties ComboBox1 to form.speedSensorChoice and runs the lambda when the choice
    // changes.
    binding_->combo(*ComboBox1, form.speedSensorChoice, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    requireNamedControls(*this, namedControls());
}

void TForm_SpeedSensor::showOver(const QWidget& owner) {
    adjustSize();
    const QRect frame = owner.frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void TForm_SpeedSensor::ComboBox1Change() {
    commands_.speedSensorChanged();
}

void TForm_SpeedSensor::Button1Click() {
    // The window closes first, so it is gone before the read-all that speedSensorDone starts.
    close();
    commands_.speedSensorDone();
}

std::vector<NamedControl> TForm_SpeedSensor::namedControls() const {
    return {{"ComboBox1", QComboBox::staticMetaObject, ComboBox1},
            {"Button1", QPushButton::staticMetaObject, Button1}};
}

}  // namespace torvex
