/*
 * Builds a titled box of exclusive radio buttons that are addressed by their index in the order
 * they were added. A QButtonGroup owns the ids and the exclusivity, and a vertical layout stacks
 * the buttons. User clicks, setItemIndex and click all reach select, which stores index_ and calls
 * onClick only when the index actually changes.
 */
#include "radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

RadioGroup::RadioGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);
    layout_ = new QVBoxLayout(this);
    // Routes real user clicks through select, so a click on the already chosen button fires
    // nothing.
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) { select(id); });
}

void RadioGroup::clear() {
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    // Resets the selection without calling onClick.
    index_ = -1;
}

void RadioGroup::addItem(const QString& text) {
    auto* b = new QRadioButton(text, this);
    // The id is the count before this button is added, so ids run 0, 1, 2 in order; the third
    // button gets id 2 and the name "<group>_2".
    b->setObjectName(objectName() + "_" + QString::number(count()));
    buttons_->addButton(b, count());
    layout_->addWidget(b);
}

int RadioGroup::count() const {
    return static_cast<int>(buttons_->buttons().size());
}

QString RadioGroup::itemText(int index) const {
    QAbstractButton* b = buttons_->button(index);
    return b ? b->text() : QString();
}

void RadioGroup::setItemText(int index, const QString& text) {
    if (QAbstractButton* b = buttons_->button(index)) b->setText(text);
}

QStringList RadioGroup::items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i) out << itemText(i);
    return out;
}

void RadioGroup::setItemIndex(int index) {
    // Out-of-range indexes are treated as "no selection"; with 3 items, 5 becomes -1.
    if (index < -1 || index >= count()) index = -1;
    if (index == -1) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // switched off while everything is cleared and then restored.
        buttons_->setExclusive(false);
        for (QAbstractButton* b : buttons_->buttons()) b->setChecked(false);
        buttons_->setExclusive(true);
        // Clearing the selection does not call onClick, even when something was selected before.
        index_ = -1;
        return;
    }
    buttons_->button(index)->setChecked(true);
    select(index);
}

void RadioGroup::click(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        // A disabled button or a disabled group ignores the call, just as a real click would be
        // ignored.
        if (!b->isEnabled() || !isEnabled()) return;
        b->setChecked(true);
        select(index);
    }
}

void RadioGroup::select(int index) {
    // Repeating the current index is a no-op, so onClick only reports changes.
    if (index == index_) return;
    index_ = index;
    if (onClick) onClick();
}

}  // namespace platform
