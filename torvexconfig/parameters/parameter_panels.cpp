/*
 * Builds the Qt widgets of the main window's parameter panels and binds each one to its control in
 * ParameterForm through FormBinding. parameterWidget looks up a name's parameter table row,
 * creates a line edit, radio group or combo box for it, and connects user changes to
 * ParameterWriter. Every widget is registered with add() under its object name, so control() can
 * find it later and a second request returns the same widget. The constructor builds the
 * measurement, report, identity, output, filter and alarm, temperature and CAN panels, then
 * applies the CAN panel width. eventFilter passes key presses in the filtered edits through
 * filterParameterKey.
 */
#include "parameter_panels.h"

#include "parameter_table.h"
#include "platform/gui/instruments.h"
#include "platform/gui/radio_group.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace torvex {

namespace {

// Edits whose typing goes through the key filter; the alarm limits have none.
constexpr const char* kFilteredEdits[] = {"RatedTorque1", "Sensitivity1P",    "Sensitivity1N",
                                          "RatedTorque2", "Sensitivity2P",    "Sensitivity2N",
                                          "ImpRev",       "ImpRev2",          "MaxSpeed",
                                          "SerialNoS",    "ReceiveIdentifier"};

// Codes shown without a Tag: identity values nothing writes back.
constexpr int kUntaggedCodes[] = {98, 99, 110};

struct RadioCaption {
    const char* name;
    const char* caption;
};
// Captions of the radio groups, looked up by control name. A name that is not listed gets an empty
// caption.
constexpr RadioCaption kRadioCaptions[] = {
    {"CANONOFF", "CAN"},
    {"CANSpeed", "Bus speed"},
    {"Identifier", "Identifier"},
    {"CAN_Format", "Data format"},
    {"CAN_Format2", "Identifier length"},
    {"Current", "Current output"},
    {"Current_range", "Current range"},
};

// Widths that keep every panel inside the window's starting width.
constexpr int kNumberEditWidth = 85;  // "-1234.5678" in full
// Width of the read-only CAN contents fields and of the CAN state field.
constexpr int kContentsEditWidth = 150;
constexpr int kCanIdEditWidth = 70;
constexpr int kDisplayWidth = 110;
constexpr int kChoiceMinWidth = 95;
constexpr int kSignalChoiceWidth = 155;  // "Temperature Stator" in full
constexpr int kRangeChoiceWidth = 115;   // " 0V   to   5V" in full

// Returns the first row whose control name matches, skipping rows the main window does not build
// as edits here. Returns nullptr when no row matches.
const ParameterRow* mainWindowRow(std::string_view name) {
    for (const ParameterRow& row : parameterRows()) {
        // Codes read only by the field filling share their control with a
        // read-all code; the speed sensor and the title are not edits here.
        if (row.step == 0 || row.writer == Writer::SpeedSensor || row.shown == Shown::SpecialTitle)
            continue;
        if (name == row.control) return &row;
    }
    return nullptr;
}

// Current rows are radio groups too; choiceHandler gives them their own handler.
bool isRadioGroup(const ParameterRow& row) {
    return row.writer == Writer::RadioGroup || row.writer == Writer::Current;
}

const char* radioCaption(std::string_view name) {
    for (const RadioCaption& c : kRadioCaptions)
        if (name == c.name) return c.caption;
    return "";
}

// The group box is created with a parent, so the parent deletes it.
QGroupBox* group(const char* title, QWidget* parent) {
    return new QGroupBox(title, parent);
}

}  // namespace

// binding_ has this widget as its parent, so it lives as long as the panels.
ParameterPanels::ParameterPanels(ParameterForm& form, ParameterWriter& writer, QWidget* parent)
    : QWidget(parent), form_(form), writer_(writer), binding_(new FormBinding(this)) {
    setObjectName("ParameterPanels");
    // Shown, never typed into: the program fills them.
    form_.SerialNo.setEnabled(false);
    form_.ImpRev2.setEnabled(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(kSpacing);

    auto* upper = new QHBoxLayout;
    upper->setSpacing(kSpacing);
    // The panels above the CAN panel keep its starting width; the
    // temperature panel takes the room a widened window adds.
    auto* upperLeft = new QWidget(this);
    // The left block keeps the starting panel width whatever the window width. Widening the window
    // only gives room to the temperature panel.
    upperLeft->setFixedWidth(ParameterForm::kStartPanelWidth);
    auto* left = new QVBoxLayout(upperLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(buildMeasurement());
    auto* columns = new QHBoxLayout;
    // Stretch factors 3, 3, 5 and 3: the outputs column gets 5 of every 14 parts of any spare
    // width.
    columns->addWidget(buildTestReport(), 3);
    columns->addWidget(buildIdentity(), 3);
    columns->addWidget(buildOutputs(), 5);
    columns->addWidget(buildFiltersAndAlarms(), 3);
    left->addLayout(columns);
    upper->addWidget(upperLeft, 0, Qt::AlignTop);
    // The temperature panel starts hidden, because pnl_temperature is built invisible and the box
    // is bound to it.
    upper->addWidget(buildTemperatures(), 0, Qt::AlignTop);
    upper->addStretch();
    outer->addLayout(upper);
    outer->addWidget(buildCanPanel(), 0, Qt::AlignLeft);

    // The CAN panel starts at form_.canPanelWidth, which is kStartPanelWidth unless it was changed
    // before this point.
    applyWidths();
}

// The name, the meta object and the pointer are recorded in build order. Duplicate names are not
// checked; control() would return the first one.
void ParameterPanels::add(const char* name, QWidget* widget) {
    widget->setObjectName(name);
    named_.push_back({name, *widget->metaObject(), widget});
}

// Linear search that returns the first widget registered under the name, or nullptr when none is.
QWidget* ParameterPanels::control(std::string_view name) const {
    for (const NamedControl& c : named_)
        if (name == c.objectName)
            return const_cast<QWidget*>(qobject_cast<const QWidget*>(c.handle));
    return nullptr;
}

FormBinding::Handler ParameterPanels::choiceHandler(const ParameterRow& row) {
    // Current groups call CurrentClick without a row. Every other choice passes its row, which the
    // lambda holds by reference, so the row must outlive the binding.
    if (row.writer == Writer::Current) return [this] { writer_.CurrentClick(); };
    return [this, &row] { writer_.choiceChanged(row); };
}

QWidget* ParameterPanels::parameterWidget(const char* name) {
    const ParameterRow* row = mainWindowRow(name);
    // A name the parameter table lacks is a fault of this file: stop at once.
    if (!row) qFatal("ParameterPanels: no parameter row for %s", name);
    return parameterWidget(*row);
}

QWidget* ParameterPanels::parameterWidget(const ParameterRow& row) {
    // A widget already built for this control is returned as it is, without a second binding or
    // tag.
    if (QWidget* built = control(row.control)) return built;
    QWidget* widget = nullptr;
    // A row the form maps to a text control becomes a line edit. Otherwise it must map to a choice
    // control.
    if (TextControl* text = editOf(form_, row)) {
        auto* edit = new QLineEdit(this);
        add(row.control, edit);
        // CAN identifier edits get a maximum width; all other edits get a minimum width.
        if (row.canMessage >= 0)
            edit->setMaximumWidth(kCanIdEditWidth);
        else
            edit->setMinimumWidth(kNumberEditWidth);
        binding_->edit(*edit, *text);
        // CAN identifier edits and the names in kFilteredEdits get the key filter. E_AlarmMin1,
        // for example, is not listed, so its keys reach the edit unfiltered.
        const bool filtered =
            row.canMessage >= 0 ||
            std::any_of(std::begin(kFilteredEdits), std::end(kFilteredEdits),
                        [&](const char* n) { return !std::strcmp(n, row.control); });
        if (filtered) edit->installEventFilter(this);
        widget = edit;
    } else if (ChoiceControl* choice = choiceOf(form_, row)) {
        if (isRadioGroup(row)) {
            auto* radio = new platform::RadioGroup(radioCaption(row.control), this);
            add(row.control, radio);
            binding_->radio(*radio, *choice, choiceHandler(row));
            // Returning here skips the tag step, so radio groups never carry kTagProperty.
            return radio;  // radio groups carry no code
        }
        auto* box = new QComboBox(this);
        add(row.control, box);
        // CAN rate boxes may be as narrow as the identifier edits; other boxes get
        // kChoiceMinWidth.
        box->setMinimumWidth(row.canMessage >= 0 ? kCanIdEditWidth : kChoiceMinWidth);
        binding_->combo(*box, *choice, choiceHandler(row));
        widget = box;
    }
    // A row with neither a text nor a choice control in the form stops the program.
    if (!widget) qFatal("ParameterPanels: row %d has no control in the form", row.code);
    // Every widget except those for codes 98, 99 and 110 stores its parameter code in
    // kTagProperty.
    if (std::find(std::begin(kUntaggedCodes), std::end(kUntaggedCodes), row.code) ==
        std::end(kUntaggedCodes))
        widget->setProperty(kTagProperty, row.code);
    return widget;
}

// A null name leaves the label unregistered, and a null control leaves it unbound, always showing
// its text.
QLabel* ParameterPanels::label(const char* name, const QString& text, FormControl* control) {
    auto* l = new QLabel(text, this);
    if (name) add(name, l);
    if (control) binding_->state(*l, *control);
    return l;
}

// The display is registered under name and follows control through the binding.
LiveDisplay* ParameterPanels::display(const char* name, DisplayControl& control) {
    auto* d = new LiveDisplay(this);
    add(name, d);
    d->setMinimumWidth(kDisplayWidth);
    binding_->display(*d, control);
    return d;
}

QWidget* ParameterPanels::buildMeasurement() {
    auto* box = group("Measurement", this);
    auto* rows = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    // Each pair adds a caption, its displays, then 16 pixels of space on the same row.
    const auto pair = [&](QLabel* caption, std::initializer_list<QWidget*> values) {
        row->addWidget(caption);
        for (QWidget* v : values) row->addWidget(v);
        row->addSpacing(16);
    };
    // These two are kept as members. lbl_torque1 is bound to no form control, so it is always
    // shown.
    iAnalogOutput1 = display("iAnalogOutput1", form_.iAnalogOutput1);
    lbl_torque1 = label("lbl_torque1", "Torque 1 / Nm");
    pair(lbl_torque1, {iAnalogOutput1});
    // Label43 follows its own control, and iAnalogOutput9 starts hidden because its control was
    // built invisible.
    pair(label("Label43", "Torque 2 / Nm", &form_.Label43),
         {display("iAnalogOutput8", form_.iAnalogOutput8),
          display("iAnalogOutput9", form_.iAnalogOutput9)});
    // Speed A and B: label and display follow one control each.
    LiveDisplay* speedA = display("iAnalogOutput2", form_.speedA);
    // The label and display are bound to the same control, so hiding speedA hides both of them.
    pair(label("Label38", "Speed A / rpm", &form_.speedA), {speedA});
    LiveDisplay* speedB = display("iAnalogOutput4", form_.speedB);
    pair(label("Label42", "Speed B / rpm", &form_.speedB), {speedB});
    row->addStretch();
    // The status line below the values: the link's flow and the status buttons.
    auto* statusRow = new QHBoxLayout;
    rows->addLayout(statusRow);
    // The stator's own temperatures: a stator with two ranges may measure
    // them without the rotor temperatures, so they do not live in that panel.
    for (const auto& [name, text, value] :
         {std::tuple{"Label45", "Stator 1 / \u00b0C", "iAnalogOutput7"},
          std::tuple{"Label46", "Stator 2 / \u00b0C", "iAnalogOutput3"}}) {
        // Both stator labels and both stator displays follow statorTemperatures, which starts
        // hidden.
        statusRow->addWidget(label(name, text, &form_.statorTemperatures));
        auto* display = new LiveDisplay(this);
        add(value, display);
        binding_->state(*display, form_.statorTemperatures);
        statusRow->addWidget(display);
        statusRow->addSpacing(16);
    }
    statusRow->addStretch();
    // The flow indicator and the two status buttons are registered by name but bound to no form
    // control.
    iPipe1 = new platform::FlowIndicator(this);
    add("iPipe1", iPipe1);
    iPipe1->setToolTip("Flows while the stator answers");
    statusRow->addWidget(iPipe1);
    statusRow->addSpacing(16);
    Button2 = new QPushButton("Show Status", this);
    add("Button2", Button2);
    statusRow->addWidget(Button2);
    Button3 = new QPushButton(" Reset Status", this);
    add("Button3", Button3);
    statusRow->addWidget(Button3);
    return box;
}

QWidget* ParameterPanels::buildTemperatures() {
    auto* box = group("Temperatures / \u00b0C", this);
    pnl_temperature = box;
    add("pnl_temperature", box);
    // The width is 1377 - 1100 = 277 pixels minus kSpacing, so both blocks and their spacing fill
    // the temperature width.
    box->setFixedWidth(ParameterForm::kTemperaturePanelWidth - ParameterForm::kStartPanelWidth -
                       kSpacing);
    auto* grid = new QGridLayout(box);
    struct Row {
        const char* label;
        const char* text;
        const char* display;
    };
    // The rotor's temperatures; the stator's are in the measurement panel.
    constexpr Row rows[] = {
        {"Label34", "Rotor 1", "iAnalogOutput5"},
        {"Label44", "Rotor 2", "iAnalogOutput6"},
    };
    int line = 0;
    for (const Row& r : rows) {
        // The rotor labels and displays are not bound one by one; the whole box follows
        // pnl_temperature.
        grid->addWidget(label(r.label, r.text), line, 0);
        auto* value = new LiveDisplay(this);
        add(r.display, value);
        grid->addWidget(value, line, 1);
        ++line;
    }
    // A stretch row below the last line keeps the rows at the top of the box.
    grid->setRowStretch(line, 1);
    binding_->state(*box, form_.pnl_temperature);
    return box;
}

QWidget* ParameterPanels::buildTestReport() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* range1 = group("Test report range 1", column);
    auto* form1 = new QFormLayout(range1);
    form1->addRow("Rated torque / Nm", parameterWidget("RatedTorque1"));
    form1->addRow("Sens. CW / Hz/Nm", parameterWidget("Sensitivity1P"));
    form1->addRow("Sens. CCW / Hz/Nm", parameterWidget("Sensitivity1N"));
    // This must come after parameterWidget("RatedTorque1"), which creates and registers the edit.
    // qobject_cast gives nullptr for anything other than a QLineEdit.
    RatedTorque1 = qobject_cast<QLineEdit*>(control("RatedTorque1"));
    layout->addWidget(range1);

    auto* range2 = group("Test report range 2", column);
    auto* form2 = new QFormLayout(range2);
    // The range 2 labels follow their own form controls; the edits beside them follow their
    // TextControls.
    form2->addRow(label("lbl_ratedTorque_2", "Rated torque / Nm", &form_.lbl_ratedTorque_2),
                  parameterWidget("RatedTorque2"));
    form2->addRow(label("lbl_sensitivityCW_2", "Sens. CW / Hz/Nm", &form_.lbl_sensitivityCW_2),
                  parameterWidget("Sensitivity2P"));
    form2->addRow(label("lbl_sensitivityCCW_2", "Sens. CCW / Hz/Nm", &form_.lbl_sensitivityCCW_2),
                  parameterWidget("Sensitivity2N"));
    layout->addWidget(range2);
    layout->addStretch();
    return column;
}

QWidget* ParameterPanels::buildIdentity() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* identity = group("Identity", column);
    auto* rows = new QFormLayout(identity);
    rows->addRow("Rotor serial no.", parameterWidget("SerialNo"));
    rows->addRow("Stator serial no.", parameterWidget("SerialNoS"));
    rows->addRow("Hardware Version", parameterWidget("Hardware"));
    rows->addRow("Software Version", parameterWidget("Software"));
    // Hardware and Software are made read-only after parameterWidget has built them as line edits.
    for (const char* name : {"Hardware", "Software"}) {
        auto* shown = qobject_cast<QLineEdit*>(control(name));
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::ClickFocus);  // Tab passes fields nobody types into
    }
    layout->addWidget(identity);

    auto* speed = group("Speed sensors", column);
    auto* speedRows = new QFormLayout(speed);
    speedRows->addRow("Pulses/rev B", parameterWidget("ImpRev"));
    speedRows->addRow("Pulses/rev A", parameterWidget("ImpRev2"));
    speedRows->addRow("Max. speed / rpm", parameterWidget("MaxSpeed"));
    // control() finds these because parameterWidget has just registered them.
    control("ImpRev")->setToolTip("Speed sensor B, magnetic or optical");
    control("ImpRev2")->setToolTip("Speed sensor A, inductive");
    layout->addWidget(speed);
    layout->addStretch();
    return column;
}

QWidget* ParameterPanels::buildOutputs() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    // The group has no title of its own. The bold label at row 0, spanning three columns, shows
    // the title, and setTitle can change its text and colour through the binding.
    auto* outputs = group("", column);
    auto* grid = new QGridLayout(outputs);
    lbl_analogOutTitle = new QLabel(this);
    add("lbl_analogOutTitle", lbl_analogOutTitle);
    QFont bold = lbl_analogOutTitle->font();
    bold.setBold(true);
    lbl_analogOutTitle->setFont(bold);
    binding_->title(*lbl_analogOutTitle, form_.lbl_analogOutTitle);
    grid->addWidget(lbl_analogOutTitle, 0, 0, 1, 3);
    grid->addWidget(new QLabel("Signal", outputs), 1, 1);
    grid->addWidget(new QLabel("Range", outputs), 1, 2);
    grid->addWidget(new QLabel("Output 1", outputs), 2, 0);
    grid->addWidget(parameterWidget("ComboBox11"), 2, 1);
    grid->addWidget(parameterWidget("ComboBox12"), 2, 2);
    grid->addWidget(new QLabel("Output 2", outputs), 3, 0);
    grid->addWidget(parameterWidget("ComboBox13"), 3, 1);
    grid->addWidget(parameterWidget("ComboBox14"), 3, 2);
    grid->addWidget(new QLabel("Output 3", outputs), 4, 0);
    grid->addWidget(parameterWidget("ComboBox15"), 4, 1);
    // Setting these after parameterWidget replaces the kChoiceMinWidth it applied.
    for (const char* name : {"ComboBox11", "ComboBox13", "ComboBox15"})
        control(name)->setMinimumWidth(kSignalChoiceWidth);
    for (const char* name : {"ComboBox12", "ComboBox14"})
        control(name)->setMinimumWidth(kRangeChoiceWidth);
    layout->addWidget(outputs);

    auto* current = new QHBoxLayout;
    // Both rows are radio groups, so they carry no code tag.
    current->addWidget(parameterWidget("Current"));
    current->addWidget(parameterWidget("Current_range"));
    layout->addLayout(current);
    layout->addStretch();
    return column;
}

QWidget* ParameterPanels::buildFiltersAndAlarms() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* filters = group("Filters", column);
    auto* rows = new QFormLayout(filters);
    rows->addRow("IIR output 1", parameterWidget("ComboFilterA"));
    rows->addRow("IIR output 2", parameterWidget("ComboFilterB"));
    rows->addRow("Averaging speed A", parameterWidget("ComboFilterC"));
    rows->addRow("Averaging speed B", parameterWidget("ComboFilterD"));
    layout->addWidget(filters);

    auto* alarms = group("Alarms", column);
    auto* alarmLayout = new QVBoxLayout(alarms);
    PC_AlarmControl = new QTabWidget(alarms);
    add("PC_AlarmControl", PC_AlarmControl);
    // Each page holds a caption row, then the torque minimum and maximum edits.
    const auto limits = [&](QLabel* caption, const char* minName, const char* maxName) {
        auto* page = new QWidget(PC_AlarmControl);
        auto* pageRows = new QFormLayout(page);
        pageRows->addRow(caption);
        pageRows->addRow("Torque min / Nm", parameterWidget(minName));
        pageRows->addRow("Torque max / Nm", parameterWidget(maxName));
        return page;
    };
    // The range 1 caption is a plain label with no binding. The tab text is taken from the form's
    // first alarm page entry.
    QWidget* range1 = limits(new QLabel("Torque 1", this), "E_AlarmMin1", "E_AlarmMax1");
    PC_AlarmControl->addTab(range1, QString::fromStdString(form_.PC_AlarmControl.entries()[0]));
    QWidget* range2 =
        limits(label("Label48", "Torque 2", &form_.Label48), "E_AlarmMin2", "E_AlarmMax2");
    // The page is registered as TS_AlarmChannel2 and added with an empty tab text. Binding tab 1
    // to TS_AlarmChannel2 gives it its caption and state.
    add("TS_AlarmChannel2", range2);
    PC_AlarmControl->addTab(range2, QString());
    binding_->page(*PC_AlarmControl, 1, form_.TS_AlarmChannel2);
    binding_->pages(*PC_AlarmControl, form_.PC_AlarmControl);
    alarmLayout->addWidget(PC_AlarmControl);
    auto* speedRows = new QFormLayout;
    speedRows->addRow("Speed min / rpm", parameterWidget("Edit37"));
    speedRows->addRow("Speed max / rpm", parameterWidget("Edit38"));
    alarmLayout->addLayout(speedRows);
    layout->addWidget(alarms);
    layout->addStretch();
    return column;
}

QGroupBox* ParameterPanels::buildCanPanel() {
    // Panel5 is kept so applyWidths can set its width.
    Panel5 = group("Send / Receive", this);
    add("Panel5", Panel5);
    auto* layout = new QHBoxLayout(Panel5);

    auto* settings = new QGridLayout;
    settings->addWidget(parameterWidget("CANONOFF"), 0, 0);
    settings->addWidget(parameterWidget("CANSpeed"), 0, 1);
    settings->addWidget(parameterWidget("Identifier"), 0, 2);
    settings->addWidget(parameterWidget("CAN_Format"), 1, 0);
    settings->addWidget(parameterWidget("CAN_Format2"), 1, 1);
    auto* receive = new QFormLayout;
    // WrapAllRows puts each label above its field.
    receive->setRowWrapPolicy(QFormLayout::WrapAllRows);
    receive->addRow("Receive identifier", parameterWidget("ReceiveIdentifier"));
    // The CAN state field is read-only and skipped by Tab, like the other shown-only fields.
    status = new QLineEdit(Panel5);
    add("status", status);
    status->setReadOnly(true);
    status->setFocusPolicy(Qt::ClickFocus);
    status->setMaximumWidth(kContentsEditWidth);
    receive->addRow("CAN state", status);
    settings->addLayout(receive, 1, 2, Qt::AlignTop);
    settings->setRowStretch(2, 1);
    layout->addLayout(settings);
    layout->addSpacing(12);

    auto* table = new QGridLayout;
    table->setVerticalSpacing(2);
    const char* headers[] = {"Message", "Identifier", "Byte 7 ... Byte 4", "Byte3 ... Byte 0",
                             "Values / s"};
    // Five headers for columns 0 to 4, matching the message, identifier, two contents and rate
    // columns below.
    for (int c = 0; c < 5; ++c) table->addWidget(new QLabel(headers[c], Panel5), 0, c);
    for (int k = 0; k < ParameterForm::kCanMessages; ++k) {
        const CanRowNames& names = kCanRowNames[static_cast<size_t>(k)];
        CanMessageRow& message = form_.CanMessages[static_cast<size_t>(k)];
        // Message k sits in grid row k + 1, below the header row, and is shown numbered from 1.
        table->addWidget(new QLabel(QString::number(k + 1), Panel5), k + 1, 0, Qt::AlignCenter);
        table->addWidget(parameterWidget(names.id), k + 1, 1);
        int column = 2;
        // The contents edits are built here rather than by parameterWidget, so they carry no code
        // tag and no key filter; each is bound to its row's high or low text.
        for (auto [name, contents] :
             {std::pair{names.high, &message.high}, std::pair{names.low, &message.low}}) {
            auto* edit = new QLineEdit(Panel5);
            add(name, edit);
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::ClickFocus);
            edit->setMinimumWidth(kContentsEditWidth);
            binding_->edit(*edit, *contents);
            table->addWidget(edit, k + 1, column++);
        }
        table->addWidget(parameterWidget(names.rate), k + 1, 4);
    }
    // Only the two contents columns take spare width.
    table->setColumnStretch(2, 1);
    table->setColumnStretch(3, 1);
    layout->addLayout(table, 1);
    return Panel5;
}

void ParameterPanels::applyWidths() {
    // Only canPanelWidth is applied here; windowWidth is not read by this method.
    Panel5->setFixedWidth(form_.canPanelWidth);
}

// Return and Enter become '\r', and a key with one character of text becomes its Latin-1 byte; any
// other key becomes '\0'. A key the filter leaves as it is goes on to the edit; a changed key is
// swallowed and replaced.
bool ParameterPanels::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Other events and other objects go to the base class unchanged.
    if (!edit || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    char typed = '\0';
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        typed = '\r';
    else if (key->text().size() == 1)
        typed = key->text().at(0).toLatin1();
    const char filtered = filterParameterKey(typed);
    // Returning false lets the edit handle the original key normally.
    if (filtered == typed) return false;
    if (filtered == '\t') {
        // A Tab key press is sent to the edit in place of the typed key, so the key acts as Tab.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &tab);
    } else {
        // Any other replacement character is inserted at the cursor in place of the typed one.
        edit->insert(QString(QChar::fromLatin1(filtered)));
    }
    return true;
}

}  // namespace torvex
