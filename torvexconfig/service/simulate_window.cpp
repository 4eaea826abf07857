/*
 * A non-modal window with one push button per simulator entry, built from
 * CommandSimulator::buttons() and grouped into side-by-side group boxes created in first-seen
 * order. Each click hands that button's SimulatorButton entry to the simulator. The buttons are
 * kept by name in buttons_, which is what button() and namedControls() look up. Three of the
 * buttons are bound to the form's simulateRange2 field. Closing the window by any route goes
 * through FormClose to the simulator.
 */
#include "simulate_window.h"

#include "torvexconfig/link/parameter_protocol.h"
#include "torvexconfig/parameters/form_binding.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvex {

namespace {
// The buttons the stator's second torque channel needs.
constexpr const char* kRange2Buttons[] = {"Button31", "Button35", "Button36"};
// The voltage buttons stand in two columns per group.
constexpr int kVoltageRows = 6;
}  // namespace

TForm_Simulate::TForm_Simulate(CommandSimulator& simulator, ParameterForm& form, QWidget* parent)
    : QWidget(parent, Qt::Window), simulator_(simulator), binding_(new FormBinding(this)) {
    setObjectName("Form_Simulate");
    setWindowTitle(kCaption);
    auto* layout = new QHBoxLayout(this);
    // groups creates each group box lazily on its first button; counts tracks how many buttons
    // that group has received so far.
    std::map<std::string, QGroupBox*> groups;
    std::map<std::string, int> counts;
    for (const SimulatorButton& b : CommandSimulator::buttons()) {
        QGroupBox*& group = groups[b.group];
        if (!group) {
            group = new QGroupBox(b.group, this);
            group->setLayout(new QGridLayout);
            layout->addWidget(group, 0, Qt::AlignTop);
        }
        auto* button = new QPushButton(b.caption, group);
        button->setObjectName(b.name);
        auto* grid = static_cast<QGridLayout*>(group->layout());
        int& n = counts[b.group];
        // The signal path buttons and the OFF buttons (the read requests)
        // span their group.
        const bool off = !b.request.empty() && b.request.back() == kEsc;
        if (off || b.group == std::string(CommandSimulator::kSignalPath)) {
            // A spanning button takes a new row across both columns. grid->rowCount() gives the
            // next free row whatever the voltage buttons already occupy.
            grid->addWidget(button, grid->rowCount(), 0, 1, 2);
        } else {
            // Fills the first column top to bottom, then the second. For example, n = 7 gives row
            // 7 % 6 = 1 and column 7 / 6 = 1.
            grid->addWidget(button, n % kVoltageRows, n / kVoltageRows);
        }
        ++n;
        buttons_[b.name] = button;
        connect(button, &QPushButton::clicked, this, [this, &b] { simulator_.click(b); });
    }
    // buttons_.at throws std::out_of_range if buttons() lacks any of these names, so construction
    // fails instead of silently skipping a binding.
    for (const char* name : kRange2Buttons)
        binding_->state(*buttons_.at(name), form.simulateRange2);
    requireNamedControls(*this, namedControls());
}

TForm_Simulate::~TForm_Simulate() = default;

void TForm_Simulate::showOver(const QWidget& owner) {
    // adjustSize runs first so that width() and height() reflect the laid-out buttons before the
    // centre offset is taken. For example, an owner centred at (500,400) and a 200x100 window give
    // a top-left of (400,350).
    adjustSize();
    const QRect frame = owner.frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

QPushButton* TForm_Simulate::button(const std::string& name) const {
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

void TForm_Simulate::FormClose() {
    simulator_.FormClose();
}

// Title-bar closes arrive here as well, so every close reaches the simulator before the event is
// accepted.
void TForm_Simulate::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

std::vector<NamedControl> TForm_Simulate::namedControls() const {
    std::vector<NamedControl> out;
    // The list follows buttons() order. Each button is paired with the QPushButton meta-object,
    // and a name missing from buttons_ yields a null pointer.
    for (const SimulatorButton& b : CommandSimulator::buttons())
        out.push_back({b.name, QPushButton::staticMetaObject, button(b.name)});
    return out;
}

}  // namespace torvex
