/*
 * Builds the window that shows what was read from the rotor: a bold title, the serial number, a
 * range-1 group, a range-2 group whose labels are kept as members, five temperature fields and
 * Save and Exit buttons. Every widget has this window or one of its group boxes as its Qt parent,
 * so it is deleted with the window. The constructor fills the public pointers, and namedControls
 * lists them for requireNamedControls once all are set. Save runs onSave and then closes; Exit
 * only closes.
 */
#include "rotor_window.h"

#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvex {

namespace {

constexpr int kFieldWidth = 110;
// The temperature fields are narrower because five of them sit in one row.
constexpr int kTemperatureWidth = 72;

// Each value field is right-aligned, has a fixed width and carries the object name of the member
// it is stored in, for example field("SerialNo", ...) for SerialNo.
QLineEdit* field(const char* name, QWidget* parent, int width = kFieldWidth) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A null name leaves the label unnamed; only the four range-2 labels kept as members get a name.
QLabel* label(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(name);
    return l;
}

}  // namespace

TFormReadParameter::TFormReadParameter(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("FormReadParameter");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(kTitle, this);
    title->setObjectName("Label1");
    QFont big = title->font();
    big.setBold(true);
    // The title uses 1.4 times the inherited point size, so 9 pt becomes 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    auto* serial = new QHBoxLayout;
    serial->addWidget(label(nullptr, "Serial number S/N:", this));
    SerialNo = field("SerialNo", this);
    serial->addWidget(SerialNo);
    serial->addStretch();
    layout->addLayout(serial);

    auto* range1 = new QGroupBox("Range1", this);
    range1->setObjectName("Range1");
    auto* rows1 = new QGridLayout(range1);
    RatedTorque1 = field("RatedTorque1", range1);
    Sensitivity1P = field("Sensitivity1P", range1);
    Sensitivity1N = field("Sensitivity1N", range1);
    rows1->addWidget(label(nullptr, "Rated Torque 1 / Nm", range1), 0, 0);
    rows1->addWidget(RatedTorque1, 0, 1);
    rows1->addWidget(label(nullptr, "Sensitivity clockwise / Hz/Nm ", range1), 1, 0);
    rows1->addWidget(Sensitivity1P, 1, 1);
    rows1->addWidget(label(nullptr, "Sensitivity anticlockwise / Hz/Nm", range1), 2, 0);
    rows1->addWidget(Sensitivity1N, 2, 1);
    layout->addWidget(range1);

    Range2 = new QGroupBox("Range2", this);
    Range2->setObjectName("Range2");
    auto* rows2 = new QGridLayout(Range2);
    Label23 = label("Label23", "Torque 2 (high range)", Range2);
    Label19 = label("Label19", "Rated Torque 2 / Nm", Range2);
    Label21 = label("Label21", "Sensitivity clockwise / Hz/Nm ", Range2);
    Label22 = label("Label22", "Sensitivity anticlockwise / Hz/Nm", Range2);
    RatedTorque2 = field("RatedTorque2", Range2);
    Sensitivity2P = field("Sensitivity2P", Range2);
    Sensitivity2N = field("Sensitivity2N", Range2);
    // Label23 spans both columns as the group's heading, which moves the three value rows down to
    // grid rows 1 to 3.
    rows2->addWidget(Label23, 0, 0, 1, 2);
    rows2->addWidget(Label19, 1, 0);
    rows2->addWidget(RatedTorque2, 1, 1);
    rows2->addWidget(Label21, 2, 0);
    rows2->addWidget(Sensitivity2P, 2, 1);
    rows2->addWidget(Label22, 3, 0);
    rows2->addWidget(Sensitivity2N, 3, 1);
    layout->addWidget(Range2);

    // Temperatures in °C, a caption above each field.
    auto* temperatures = new QGroupBox("Temperature / \u00b0C", this);
    temperatures->setObjectName("Temperatures");
    auto* row = new QGridLayout(temperatures);
    // edit refers to the member pointer itself, so assigning c.edit in the loop sets TempMax and
    // the others; the const on the array does not reach through the reference.
    struct Column {
        QLineEdit*& edit;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Column columns[] = {
        {TempMax, "TempMax", "Max", "Highest temperature the rotor has seen"},
        {TempElektronik, "TempElektronik", "Elec.", "Rotor electronics"},
        {TempAntrieb, "TempAntrieb", "Drive", "Drive side"},
        {TempMitte, "TempMitte", "Middle", "Middle of the rotor"},
        {TempAbtrieb, "TempAbtrieb", "Output", "Output side"},
    };
    // at is the grid column: the caption goes in row 0 and the field in row 1, so the third entry,
    // Drive, is in column 2.
    int at = 0;
    for (const Column& c : columns) {
        c.edit = field(c.name, temperatures, kTemperatureWidth);
        c.edit->setToolTip(c.hint);
        c.edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        row->addWidget(label(nullptr, c.caption, temperatures), 0, at, Qt::AlignHCenter);
        row->addWidget(c.edit, 1, at);
        ++at;
    }
    layout->addWidget(temperatures);

    auto* buttons = new QHBoxLayout;
    Save = new QPushButton("Save", this);
    Save->setObjectName("Save");
    Exit = new QPushButton("Exit", this);
    Exit->setObjectName("Exit");
    buttons->addStretch();
    buttons->addWidget(Save);
    buttons->addWidget(Exit);
    layout->addLayout(buttons);
    // Each connection has this window as its context, so it ends when the window is destroyed.
    connect(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });

    // This runs last, after every member in namedControls has been assigned; called any earlier,
    // it would get null pointers.
    requireNamedControls(*this, namedControls());
}

// adjustSize runs first so that width() and height() give the new size. With the owner's frame
// centred at (600, 400) and a window of 300 by 200, the top-left corner lands at (450, 300).
void TFormReadParameter::showOver(const QWidget& owner) {
    adjustSize();
    const QRect frame = owner.frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

void TFormReadParameter::SaveClick() {
    // With no onSave set, Save behaves like Exit.
    if (onSave) onSave();
    close();
}

void TFormReadParameter::ExitClick() {
    close();
}

// Each entry gives a name, the Qt class expected and the widget; the names are the object names
// set in the constructor.
std::vector<NamedControl> TFormReadParameter::namedControls() const {
    return {
        {"SerialNo", QLineEdit::staticMetaObject, SerialNo},
        {"RatedTorque1", QLineEdit::staticMetaObject, RatedTorque1},
        {"Sensitivity1P", QLineEdit::staticMetaObject, Sensitivity1P},
        {"Sensitivity1N", QLineEdit::staticMetaObject, Sensitivity1N},
        {"Range2", QGroupBox::staticMetaObject, Range2},
        {"Label19", QLabel::staticMetaObject, Label19},
        {"Label21", QLabel::staticMetaObject, Label21},
        {"Label22", QLabel::staticMetaObject, Label22},
        {"Label23", QLabel::staticMetaObject, Label23},
        {"RatedTorque2", QLineEdit::staticMetaObject, RatedTorque2},
        {"Sensitivity2P", QLineEdit::staticMetaObject, Sensitivity2P},
        {"Sensitivity2N", QLineEdit::staticMetaObject, Sensitivity2N},
        {"TempMax", QLineEdit::staticMetaObject, TempMax},
        {"TempElektronik", QLineEdit::staticMetaObject, TempElektronik},
        {"TempAntrieb", QLineEdit::staticMetaObject, TempAntrieb},
        {"TempMitte", QLineEdit::staticMetaObject, TempMitte},
        {"TempAbtrieb", QLineEdit::staticMetaObject, TempAbtrieb},
        {"Save", QPushButton::staticMetaObject, Save},
        {"Exit", QPushButton::staticMetaObject, Exit},
    };
}

}  // namespace torvex
