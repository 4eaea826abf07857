/*
 * Builds the Keithley window: one QLineEdit per numbered result field, each tied to the
 * TestFieldControl of the same number in the ProductionTest's form. The fields are laid out in
 * groups that mirror the numbers the procedures write. makeField is the single place a field is
 * created, recorded in edits_ and bound, so the layout code only decides where fields sit. Save
 * writes the form's result lines to a file and Abort sets the test's TestAbort flag. The
 * procedures run elsewhere and reach the fields only through the form.
 */
#include "production_window.h"

#include "torvexconfig/monitor/monitor_binding.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace torvex {

namespace {

// A labelled field: its number and the caption beside it.
struct FieldRow {
    int field;
    const char* label;
};

// Listed in the order Kalibrieren writes them: a plus and a minus point per output, then current.
constexpr FieldRow kCalibrationRows[] = {
    {73, "Analog A +"}, {74, "Analog A -"}, {75, "Analog B +"}, {76, "Analog B -"},
    {77, "Analog C +"}, {78, "Analog C -"}, {79, "Current +"},  {80, "Current -"},
};
// Fields 92 and 93 are here, so the digital-output fields start at 94.
constexpr FieldRow kStatorRows[] = {
    {86, "Diode voltage 1"},
    {87, "Diode voltage 2"},
    {88, "+24V"},
    {89, "Temperature"},
    {90, "Test signal"},
    {91, "+15V"},
    {92, "3,3V"},
    {93, "-15V"},
};
// The tester's own readings: a column per signal, rows "DC", "AC" and a spare.
constexpr const char* kTypedColumns[] = {"Md1+", "Md1-", "Md2+", "Md2-",
                                         "N1+",  "N1-",  "N2+",  "N2-"};
// The third row has an empty caption.
constexpr const char* kTypedRows[] = {"DC", "AC", ""};
// Read eight per row: indices 0..7 form the DC row, 8..15 the AC row and 16..23 the unlabelled
// row. Field 25 is absent because it is the part number field.
constexpr int kTypedFields[] = {22, 23, 24, 26, 27, 28, 55, 56, 57, 58, 59, 60,
                                61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72};
constexpr int kFieldWidth = 80;
constexpr int kSmallFieldWidth = 56;

// Each group gets its own grid layout, which grid() later retrieves by a cast.
QGroupBox* group(const char* caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setLayout(new QGridLayout);
    return box;
}

// Only boxes made by group() qualify, since their layout is a QGridLayout.
QGridLayout* grid(QGroupBox* box) {
    return static_cast<QGridLayout*>(box->layout());
}

}  // namespace

// Lays the window out in three columns: the output sweep on the left, calibration and stator in
// the middle, and the checks, the tester's readings and the buttons on the right.
TForm_Keithley::TForm_Keithley(AppContext& context, ProductionTest& test, QWidget* parent)
    : QWidget(parent, Qt::Window),
      context_(context),
      test_(test),
      binding_(new MonitorBinding(this)) {
    setObjectName("Form_Keithley");
    setWindowTitle(kCaption);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildOutputs(), 0, Qt::AlignTop);
    auto* middle = new QVBoxLayout;
    middle->addWidget(buildCalibration());
    middle->addWidget(buildStator());
    middle->addStretch();
    layout->addLayout(middle);
    auto* right = new QVBoxLayout;
    right->addWidget(buildChecks());
    right->addWidget(buildTyped());
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton("Save", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("Abort", this);
    Button2->setObjectName("Button2");
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    right->addLayout(buttons);
    layout->addLayout(right);
    // The lambdas capture this; with this as the context object, Qt drops the connections when the
    // window is destroyed.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Runs last, once every field and both buttons exist, since namedControls reads them.
    requireNamedControls(*this, namedControls());
}

TForm_Keithley::~TForm_Keithley() = default;

// Stores field n in edits_, where at() throws for n past the array, and binds it to the form's
// control of the same number. textEdited fires only on user edits, not on setText, so values
// written by the procedures are never taken as typed text.
QLineEdit* TForm_Keithley::makeField(int n, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString("Edit%1").arg(n));
    edit->setFixedWidth(kFieldWidth);
    edits_.at(static_cast<size_t>(n)) = edit;
    TestFieldControl& control = test_.form().Edit(n);
    binding_->testField(*edit, control);
    // What the tester types is what "Save" writes.
    connect(edit, &QLineEdit::textEdited, this,
            [&control](const QString& text) { control.takeUserText(text.toStdString()); });
    return edit;
}

// Row p+1 stands for p-10 volts. For example, the 1 V row (p 11) holds fields 12, 40 and 50, the
// same numbers checkAnalog writes for that voltage.
QWidget* TForm_Keithley::buildOutputs() {
    // One row per set voltage, -10 V ... +10 V; output C has 1 V ... 5 V.
    constexpr int kSteps = 21;
    constexpr int kVoltsOffset = 10;
    QGroupBox* box = group("Analog outputs", this);
    QGridLayout* g = grid(box);
    const char* headers[] = {"Analog A", "Analog B", "Analog C"};
    for (int c = 0; c < 3; ++c) g->addWidget(new QLabel(headers[c], box), 0, c + 1);
    for (int p = 0; p < kSteps; ++p) {
        const int volts = p - kVoltsOffset;
        g->addWidget(new QLabel(QString("%1 V").arg(volts), box), p + 1, 0, Qt::AlignRight);
        g->addWidget(makeField(p + 1, box), p + 1, 1);
        g->addWidget(makeField(p + 29, box), p + 1, 2);
        // Output C only runs 1..5 V, so only those rows get a third field.
        if (volts >= 1 && volts <= 5) g->addWidget(makeField(volts + 49, box), p + 1, 3);
    }
    return box;
}

// Two groups in one zero-margin column, so they stack as a single item of the middle layout.
QWidget* TForm_Keithley::buildCalibration() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* box = group("Calibration values", column);
    for (const FieldRow& row : kCalibrationRows) {
        // Each new row goes below the last, so the table order is the display order.
        const int r = grid(box)->rowCount();
        grid(box)->addWidget(new QLabel(row.label, box), r, 0);
        grid(box)->addWidget(makeField(row.field, box), r, 1);
    }
    layout->addWidget(box);
    QGroupBox* current = group("Current", column);
    // Fields 81..85 stand one per row, without captions.
    for (int n = 81; n <= 85; ++n) grid(current)->addWidget(makeField(n, current), n - 81, 0);
    layout->addWidget(current);
    return column;
}

QWidget* TForm_Keithley::buildStator() {
    QGroupBox* box = group("Stator", this);
    for (const FieldRow& row : kStatorRows) {
        const int r = grid(box)->rowCount();
        grid(box)->addWidget(new QLabel(row.label, box), r, 0);
        grid(box)->addWidget(makeField(row.field, box), r, 1);
    }
    return box;
}

// DigOut j has its on field at 92+2j and its off field at 93+2j, as checkDigital writes them;
// DigOut1 uses 94 and 95.
QWidget* TForm_Keithley::buildChecks() {
    QGroupBox* box = group("Digital outputs", this);
    QGridLayout* g = grid(box);
    g->addWidget(new QLabel("on", box), 0, 1);
    g->addWidget(new QLabel("off", box), 0, 2);
    for (int j = 1; j <= 3; ++j) {
        g->addWidget(new QLabel(QString("DigOut%1").arg(j), box), j, 0);
        g->addWidget(makeField(92 + 2 * j, box), j, 1);
        g->addWidget(makeField(93 + 2 * j, box), j, 2);
    }
    g->addWidget(new QLabel("Reset", box), 4, 0);
    // The reset field spans both columns.
    g->addWidget(makeField(100, box), 4, 1, 1, 2);
    g->addWidget(new QLabel("Noise", box), 5, 0);
    g->addWidget(makeField(101, box), 5, 1);
    g->addWidget(new QLabel("Part number", box), 6, 0);
    // Field 25 is the part number, twice as wide.
    QLineEdit* part = makeField(25, box);
    part->setFixedWidth(2 * kFieldWidth);
    g->addWidget(part, 6, 1, 1, 2);
    // The fields stay beside their labels.
    g->setColumnStretch(3, 1);
    return box;
}

// Entry i goes to row i/8 and column i%8 + 1. For example, i 8 is field 57, in the AC row under
// Md1+.
QWidget* TForm_Keithley::buildTyped() {
    QGroupBox* box = group("Tester's readings", this);
    QGridLayout* g = grid(box);
    constexpr int kColumns = static_cast<int>(std::size(kTypedColumns));
    for (int c = 0; c < kColumns; ++c) g->addWidget(new QLabel(kTypedColumns[c], box), 0, c + 1);
    for (int i = 0; i < static_cast<int>(std::size(kTypedFields)); ++i) {
        const int r = i / kColumns;
        // A row caption is added only with the first entry of its row.
        if (i % kColumns == 0) g->addWidget(new QLabel(kTypedRows[r], box), r + 1, 0);
        QLineEdit* edit = makeField(kTypedFields[i], box);
        edit->setFixedWidth(kSmallFieldWidth);
        g->addWidget(edit, r + 1, i % kColumns + 1);
    }
    return box;
}

// Returns null outside the field range instead of throwing.
QLineEdit* TForm_Keithley::Edit(int n) const {
    if (n < ProductionForm::kFirstField || n > ProductionForm::kLastField) return nullptr;
    return edits_.at(static_cast<size_t>(n));
}

// Saves into the settings directory; a failed save shows its reason in a message.
void TForm_Keithley::Button1Click() {
    const platform::Status saved =
        saveResultFile(resultFilePath(context_.settingsDir), test_.form().resultLines());
    if (!saved) context_.dialogs.showMessage(saved.reason());
}

// Only the analog sweeps read this flag, and the next Messen clears it. Kalibrieren and stromtest
// never see it.
void TForm_Keithley::Button2Click() {
    test_.TestAbort = true;
}

std::vector<NamedControl> TForm_Keithley::namedControls() const {
    // Built only once, so the c_str pointers handed out stay valid after this function returns.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (int n = ProductionForm::kFirstField; n <= ProductionForm::kLastField; ++n)
            out.push_back("Edit" + std::to_string(n));
        return out;
    }();
    std::vector<NamedControl> out;
    // Each field is listed with its Edit name and the QLineEdit type, followed by the two buttons.
    for (int n = ProductionForm::kFirstField; n <= ProductionForm::kLastField; ++n)
        out.push_back(
            {names[static_cast<size_t>(n - 1)].c_str(), QLineEdit::staticMetaObject, Edit(n)});
    out.push_back({"Button1", QPushButton::staticMetaObject, Button1});
    out.push_back({"Button2", QPushButton::staticMetaObject, Button2});
    return out;
}

}  // namespace torvex
