/*
 * Builds the "CAN setup" dialog from the kColumns table. Each column says which form control and
 * which RowWidgets member a cell uses, whether the cell is a list, a colour list or an edit, and
 * how its object name is formed. buildRows creates and binds the cells row by row, and
 * buildOptions adds the recording options and the buttons. The constructor then checks the named
 * controls and runs the set-up's FormCreate, whose loaded values the bound widgets show. Apply
 * hands over to CanSetup, names the file in a message when writing fails, and closes the dialog
 * either way.
 */
#include "can_setup_window.h"

#include "platform/gui/radio_group.h"
#include "torvexconfig/parameters/form_binding.h"

#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <string>

namespace torvex {

namespace {

using Row = TForm_setupcan::RowWidgets;

// List and Colours both become combo boxes; Colours also gets a swatch for each entry before
// binding.
enum class CellKind { List, Colours, Edit };

// One column of the channel rows. The widget of row i is named prefix
// followed by the number base + i; it shows the form control of the row.
struct Column {
    const char* heading;
    CellKind kind;
    const char* prefix;
    int base;
    int width;
    // For each column, the kind decides which pair of member pointers is used: choice and combo
    // for lists, text and edit for edits. The other pair is null. This lets one loop serve every
    // column.
    ChoiceControl CanChannelRow::*choice;
    TextControl CanChannelRow::*text;
    QComboBox* Row::*combo;
    QLineEdit* Row::*edit;
};

// Names are prefix plus base + row. Identifier gives "Edit1".."Edit16", Custom Name
// "Edit120".."Edit135" and Multiplier "Edit140".."Edit155", so none clashes with "Edit17", the
// countdown edit. Color in row 3 is "ColorBox4".
constexpr Column kColumns[] = {
    {"Value", CellKind::List, "ComboBox", 100, 150, &CanChannelRow::Value, nullptr, &Row::Value,
     nullptr},
    {"Y-Axis", CellKind::List, "ComboBox", 120, 105, &CanChannelRow::YAxis, nullptr, &Row::YAxis,
     nullptr},
    {"On / Off", CellKind::List, "ComboBox", 140, 65, &CanChannelRow::OnOff, nullptr, &Row::OnOff,
     nullptr},
    {"Color", CellKind::Colours, "ColorBox", 1, 170, &CanChannelRow::Color, nullptr, &Row::Color,
     nullptr},
    {"Identifier", CellKind::Edit, "Edit", 1, 75, nullptr, &CanChannelRow::Identifier, nullptr,
     &Row::Identifier},
    {"Custom Name", CellKind::Edit, "Edit", 120, 170, nullptr, &CanChannelRow::CustomName, nullptr,
     &Row::CustomName},
    {"Byte", CellKind::List, "ComboBox", 160, 85, &CanChannelRow::Byte, nullptr, &Row::Byte,
     nullptr},
    {"Multiplier", CellKind::Edit, "Edit", 140, 75, nullptr, &CanChannelRow::Multiplier, nullptr,
     &Row::Multiplier},
};
// Eight columns; the loops below and the name table use this count.
constexpr size_t kColumnCount = std::size(kColumns);

// Width of "Data save every" and "Countdown save/s".
constexpr int kOptionWidth = 100;

// The "Value" column: its change fills the row from a preset.
constexpr size_t kValueColumn = 0;

// Names of every cell, built once and kept for the program's life.
const std::array<std::array<std::string, kColumnCount>, kCanChannels>& cellNames() {
    // The lambda runs once, on the first call. The strings live as long as the program, so the
    // c_str() pointers that namedControls stores stay valid.
    static const auto names = [] {
        std::array<std::array<std::string, kColumnCount>, kCanChannels> table;
        for (int i = 0; i < kCanChannels; ++i)
            for (size_t c = 0; c < kColumnCount; ++c)
                table[static_cast<size_t>(i)][c] =
                    kColumns[c].prefix + std::to_string(kColumns[c].base + i);
        return table;
    }();
    return names;
}

QIcon swatch(unsigned rgb) {
    // A 16×12 pixel swatch for each list entry.
    QPixmap pixmap(16, 12);
    // QColor built from a QRgb ignores the alpha byte, so a 0xRRGGBB value gives an opaque colour.
    pixmap.fill(QColor(QRgb(rgb)));
    return QIcon(pixmap);
}

// A colour box: every entry of the colour list with its swatch, ready
// before the binding compares its texts with the control's entries.
void fillColours(QComboBox& box) {
    // Added in list order, so a box index equals the canColourList index the form and the ini use.
    for (const CanColour& colour : canColourList())
        box.addItem(swatch(colour.rgb), QString::fromUtf8(colour.name));
}

}  // namespace

TForm_setupcan::TForm_setupcan(AppContext& context, CanSetup& setup, QWidget* parent)
    : QDialog(parent), context_(context), setup_(setup), binding_(new FormBinding(this)) {
    setObjectName("Form_setupcan");
    setWindowTitle(kCaption);
    // Builds and binds every widget before anything reads them.
    buildControls();
    // Runs after buildControls, because the table reads the widget pointers that building fills
    // in.
    requireNamedControls(*this, namedControls());
    // Runs last, once every widget is bound, so the loaded file and the plot channels see a
    // complete dialog.
    setup_.FormCreate();
}

std::vector<NamedControl> TForm_setupcan::namedControls() const {
    std::vector<NamedControl> table;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t c = 0; c < kColumnCount; ++c) {
            // Each row adds its eight cells in column order, under the names from cellNames().
            const Column& column = kColumns[c];
            const char* name = cellNames()[i][c].c_str();
            // A column with a combo member is a list; otherwise its edit member is used.
            if (column.combo)
                table.push_back({name, QComboBox::staticMetaObject, rows[i].*column.combo});
            else
                table.push_back({name, QLineEdit::staticMetaObject, rows[i].*column.edit});
        }
    // The option controls and buttons come after the 128 row cells.
    table.push_back({"ComboBox1", QComboBox::staticMetaObject, ComboBox1});
    table.push_back({"RadioGroup1", platform::RadioGroup::staticMetaObject, RadioGroup1});
    table.push_back({"Edit17", QLineEdit::staticMetaObject, Edit17});
    table.push_back({"BitBtn1", QPushButton::staticMetaObject, BitBtn1});
    table.push_back({"BitBtn2", QPushButton::staticMetaObject, BitBtn2});
    return table;
}

void TForm_setupcan::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildRows());
    layout->addWidget(buildOptions());
    // Fixed to the size hint only after both parts are added, so the dialog cannot be resized.
    setFixedSize(sizeHint());

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 opens help topic "3623" from the context's help path.
    connect(f1, &QShortcut::activated, this,
            [this] { context_.dialogs.showHelp(context_.helpPath, kHelpTopic); });
}

QWidget* TForm_setupcan::buildRows() {
    auto* box = new QWidget(this);
    box->setObjectName("ChannelRows");
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    for (size_t c = 0; c < kColumnCount; ++c) {
        auto* heading = new QLabel(kColumns[c].heading, box);
        heading->setObjectName(QString("ColumnTitle%1").arg(c + 1));
        // Headings sit in grid row 0 and are shifted one column right, leaving column 0 for the
        // channel labels.
        grid->addWidget(heading, 0, static_cast<int>(c) + 1);
    }

    CanSetupForm& form = setup_.form();
    for (int i = 0; i < kCanChannels; ++i) {
        // i stays an int for the labels, grid positions and handler; r indexes the arrays.
        const auto r = static_cast<size_t>(i);
        auto* label = new QLabel(QString("Channel %1").arg(i), box);
        label->setObjectName(QString("ChannelLabel%1").arg(i));
        grid->addWidget(label, i + 1, 0);
        for (size_t c = 0; c < kColumnCount; ++c) {
            const Column& column = kColumns[c];
            QWidget* cell = nullptr;
            if (column.kind == CellKind::Edit) {
                auto* edit = new QLineEdit(box);
                binding_->edit(*edit, form.rows[r].*column.text);
                rows[r].*column.edit = edit;
                cell = edit;
            } else {
                auto* combo = new QComboBox(box);
                // The colour entries must exist before binding, so the binding can match texts
                // with the control's entries.
                if (column.kind == CellKind::Colours) fillColours(*combo);
                FormBinding::Handler handler;
                // Only the "Value" column gets a handler. It captures the row by value, so each
                // box reports its own row.
                if (c == kValueColumn) handler = [this, i] { setup_.ComboBox100Change(i); };
                // Other columns pass an empty handler and only sync with the form.
                binding_->combo(*combo, form.rows[r].*column.choice, std::move(handler));
                rows[r].*column.combo = combo;
                cell = combo;
            }
            cell->setObjectName(QString::fromStdString(cellNames()[r][c]));
            // Edits keep their column's width; lists may grow to their entries.
            if (column.kind == CellKind::Edit)
                cell->setFixedWidth(column.width);
            else
                cell->setMinimumWidth(column.width);
            grid->addWidget(cell, i + 1, static_cast<int>(c) + 1);
        }
    }
    return box;
}

QWidget* TForm_setupcan::buildOptions() {
    CanSetupForm& form = setup_.form();
    auto* box = new QWidget(this);
    box->setObjectName("RecordingOptions");
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 8, 0, 0);

    auto* saving = new QGroupBox("Data save every", box);
    saving->setObjectName("GroupBoxSave");
    auto* savingLayout = new QVBoxLayout(saving);
    ComboBox1 = new QComboBox(saving);
    ComboBox1->setObjectName("ComboBox1");
    // No extra action when the interval changes; the binding alone updates the form.
    binding_->combo(*ComboBox1, form.ComboBox1, nullptr);
    savingLayout->addWidget(ComboBox1);
    savingLayout->addStretch();
    ComboBox1->setMinimumWidth(kOptionWidth);

    RadioGroup1 = new platform::RadioGroup("Time Format", box);
    RadioGroup1->setObjectName("RadioGroup1");
    // The radio group shows the form's four time formats.
    binding_->radio(*RadioGroup1, form.RadioGroup1, nullptr);

    auto* countdown = new QGroupBox("Countdown save/s", box);
    countdown->setObjectName("GroupBoxCountdown");
    auto* countdownLayout = new QVBoxLayout(countdown);
    Edit17 = new QLineEdit(countdown);
    Edit17->setObjectName("Edit17");
    binding_->edit(*Edit17, form.Edit17);
    countdownLayout->addWidget(Edit17);
    countdownLayout->addStretch();
    Edit17->setFixedWidth(kOptionWidth);

    BitBtn1 = new QPushButton("Apply", box);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Cancel", box);
    BitBtn2->setObjectName("BitBtn2");
    // The clicked signal's checked flag is dropped; each button calls its own slot.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    for (QWidget* group : {static_cast<QWidget*>(saving), static_cast<QWidget*>(RadioGroup1),
                           static_cast<QWidget*>(countdown)}) {
        // The three option groups keep their natural width, and the stretch after them pushes the
        // buttons to the right.
        group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        h->addWidget(group);
    }
    h->addStretch();
    h->addLayout(buttons);
    return box;
}

void TForm_setupcan::BitBtn1Click() {
    if (!setup_.BitBtn1Click())
        context_.dialogs.showMessage("Cannot write " + setup_.file().path());
    accept();
}

void TForm_setupcan::BitBtn2Click() {
    // Cancel writes nothing, but edits already made stay in the form, since the widgets write
    // through to it.
    reject();
}

}  // namespace torvex
