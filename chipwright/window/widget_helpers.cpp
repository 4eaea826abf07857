/*
 * Builds Qt controls that are owned by the given parent and carry the given objectName. The shape
 * helpers keep a box's colour in the palette's Window role. NewShape turns on background filling
 * so that colour is painted, and ShapeColour reads the colour back from the same role. ClickLabel
 * runs its onClick callback on a left mouse press.
 */
#include "widget_helpers.h"

#include <QMouseEvent>

namespace chipwright {

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text, int width) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // A width of zero or less sets no fixed width, so the layout decides it.
    if (width > 0) edit->setFixedWidth(width);
    return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

platform::RadioGroup* NewRadio(QWidget* parent, const char* name, const QString& title,
                               const QStringList& items, int index) {
    auto* group = new platform::RadioGroup(title, parent);
    group->setObjectName(name);
    for (const QString& item : items) group->addItem(item);
    // The index is set after every item is added, so it can point at any of them.
    group->setItemIndex(index);
    return group;
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the label keeps its normal press behaviour; onClick may be
    // empty, which is why it is tested before the call.
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && onClick) onClick();
}

QFrame* NewShape(QWidget* parent, const char* name) {
    auto* shape = new QFrame(parent);
    shape->setObjectName(name);
    shape->setFrameShape(QFrame::Box);
    shape->setFixedSize(17, 17);
    // Without background filling, the Window colour set by SetShapeColour would not be painted.
    shape->setAutoFillBackground(true);
    SetShapeColour(shape, Qt::white);
    return shape;
}

void SetShapeColour(QFrame* shape, const QColor& colour) {
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, colour);
    shape->setPalette(palette);
}

QColor ShapeColour(const QFrame* shape) {
    return shape->palette().color(QPalette::Window);
}

void SetLabelRed(QLabel* label, bool red) {
    // An empty style sheet removes the red, so the label goes back to its inherited colour.
    label->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
}

}  // namespace chipwright
