#pragma once

#include "platform/gui/radio_group.h"

#include <QCheckBox>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <functional>

namespace chipwright {

// Small builders for the window's controls: every control carries its design
// name as objectName, so handlers and tests find it by name.
QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text = {}, int width = 0);
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption);
QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, bool checked);
platform::RadioGroup* NewRadio(QWidget* parent, const char* name, const QString& title,
                               const QStringList& items, int index);

// A label that reacts to a click (the "seconds" label of the Options page).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The sector shapes of the blank check: small coloured boxes.
QFrame* NewShape(QWidget* parent, const char* name);
void SetShapeColour(QFrame* shape, const QColor& colour);
QColor ShapeColour(const QFrame* shape);

// The colour a step label of the automatic page returns to.
void SetLabelRed(QLabel* label, bool red);

}  // namespace chipwright

namespace chipwright {
struct Controls;
// The mirrored field pairs of the window (Edit16/FFProgFile_FileEdit,
// Edit17/FFCall_AddrEdit); called once every page exists.
void ConnectMirrors(const Controls& ui);
}  // namespace chipwright
