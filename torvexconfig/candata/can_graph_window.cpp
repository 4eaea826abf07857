/*
 * The Qt window of "CAN Graph". It builds a time plot, a row of colour-coded axis-limit edits, the
 * Start, Stop and Record buttons, a countdown clock and a status line, and wires every menu item,
 * button and edit to the CanGraph engine it owns. It is also the engine's CanGraphHost, so points,
 * spans, axis limits, the record caption, the clock and the status come back through it into
 * iPlot2 and the widgets. Non-spontaneous show events start the engine and accepted closes end it.
 * Each control gets an object name that must match namedControls(), which the constructor hands to
 * requireNamedControls once both builders have run.
 */
#include "can_graph_window.h"

#include "torvexconfig/parameters/form_controls.h"

#include "platform/gui/time_plot.h"
#include "platform/text_format.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace torvex {

namespace {

// House colours of the three value axes and their limit edits.
const QColor kTorqueColour(0, 135, 132);
const QColor kSpeedColour(79, 36, 84);
const QColor kTemperatureColour(231, 64, 17);

constexpr double kSecondsPerDay = 86400;
constexpr int kStartWidth = 1200;
constexpr int kStartHeight = 700;
constexpr int kEditWidth = 80;
constexpr int kClockDigits = 8;  // "hh:mm:ss"

// The limit edits by CanAxis: maximum, minimum.
struct LimitEdits {
    const char* axisName;
    const char* maximum;
    const char* minimum;
    // The index is the edit's number minus one, so the torque maximum "iEdit5" sits at iEdit[4].
    int maximumIndex, minimumIndex;  // into iEdit (iEdit1 is index 0)
    QColor colour;
};
// The table is indexed by the CanAxis value, so its rows must stay in CanAxis order (torque,
// speed, temperature). iEdit, however, is laid out temperature first.
const std::array<LimitEdits, kCanAxes> kLimitEdits = {{
    {"Torque", "iEdit5", "iEdit6", 4, 5, kTorqueColour},
    {"Speed", "iEdit3", "iEdit4", 2, 3, kSpeedColour},
    {"Temperature", "iEdit1", "iEdit2", 0, 1, kTemperatureColour},
}};

// Unpacks 0xRRGGBB and ignores any bits above the low 24: 0x00FF80 gives (0, 255, 128).
QColor colourOf(unsigned rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The starting axis ranges come from a default CanGraphSettings. The plot takes a minimum and a
// span, so a minimum of "-10" and a maximum of "90" give a span of 100.
std::vector<platform::TimePlot::AxisSetup> axisSetups() {
    const CanGraphSettings defaults;
    std::vector<platform::TimePlot::AxisSetup> axes;
    const char* titles[kCanAxes] = {"Nm", "rpm", "\u00b0C"};
    for (int a = 0; a < kCanAxes; ++a) {
        const auto& limits = defaults.axes[static_cast<size_t>(a)];
        const double low = platform::parseDouble(limits.minimum).value_or(0);
        // An unreadable minimum counts as 0, and an unreadable maximum gives a span of exactly 1.
        const double high = platform::parseDouble(limits.maximum).value_or(low + 1);
        axes.push_back({kLimitEdits[static_cast<size_t>(a)].axisName, QString::fromUtf8(titles[a]),
                        low, high - low, kLimitEdits[static_cast<size_t>(a)].colour});
    }
    return axes;
}

// Every channel starts on the torque axis. Colours cycle through canColourList by modulo, so they
// repeat when there are fewer colours than channels.
std::vector<platform::TimePlot::ChannelSetup> channelSetups() {
    std::vector<platform::TimePlot::ChannelSetup> channels;
    const auto& colours = canColourList();
    for (int i = 0; i < kCanChannels; ++i) {
        const QString name = QString("Channel %1").arg(i + 1);
        channels.push_back({name, name, static_cast<int>(CanAxis::Torque),
                            colourOf(colours[static_cast<size_t>(i) % colours.size()].rgb),
                            TForm_CANDATA::kPointsPerChannel});
    }
    return channels;
}

}  // namespace

TForm_CANDATA::TForm_CANDATA(const AppContext& context, CanSetupForm& setup,
                             const TextControl& receiveIdentifier, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint),
      dialogs_(context.dialogs),
      helpPath_(context.helpPath),
      engine_(context.runtime, context.can, context.dialogs, setup, receiveIdentifier,
              context.settingsDir) {
    setObjectName("Form_CANDATA");
    setWindowTitle(kCaption);
    engine_.setHost(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // The plot starts with the default span. Saved spans and limits arrive later through
    // applyGraphSettings.
    iPlot2 = new platform::TimePlot(CanGraphSettings().spanDays * kSecondsPerDay, kTimeFormat,
                                    axisSetups(), channelSetups(), central);
    iPlot2->setObjectName("iPlot2");
    layout->addWidget(iPlot2, 1);
    layout->addWidget(buildLimits());
    setCentralWidget(central);
    buildMenu();

    StatusLine = new QLabel(this);
    StatusLine->setObjectName("StatusLine");
    statusBar()->addWidget(StatusLine, 1);
    // Paints the engine's current status right away, so the line is not blank before the first
    // watch tick.
    showStatus(engine_.status());
    resize(kStartWidth, kStartHeight);
    // Runs only after buildLimits and buildMenu, because every pointer the table lists must
    // already be created and named.
    requireNamedControls(*this, namedControls());

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { dialogs_.showHelp(helpPath_, kHelpTopic); });
}

// The edits outlive the engine (QWidget deletes its children after the
// members are gone) and lose their focus as they go: their edits must not
// reach it any more.
TForm_CANDATA::~TForm_CANDATA() {
    for (QLineEdit* edit : iEdit) edit->blockSignals(true);
    engine_.setHost(nullptr);
}

void TForm_CANDATA::buildMenu() {
    // A null menu puts the item straight on the menu bar, as "Option" and "Print" are.
    auto action = [this](QMenu* menu, const char* name, const QString& text, auto handler) {
        QAction* a = menu ? menu->addAction(text) : menuBar()->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu* xAxis = menuBar()->addMenu("X-Axis");
    xAxis->setObjectName("XAxis1");
    for (size_t i = 0; i < kCanTimeWindows.size(); ++i) {
        // "1s" becomes "N1s1" and "1min" becomes "N1min1". namedControls builds the same names, so
        // the two must change together.
        const std::string name = std::string("N") + kCanTimeWindows[i].caption + "1";
        QAction* a = xAxis->addAction(kCanTimeWindows[i].caption);
        a->setObjectName(QString::fromStdString(name));
        connect(a, &QAction::triggered, this,
                [this, i] { engine_.timeWindowClick(static_cast<int>(i)); });
        timeWindowItems[i] = a;
    }
    xAxis->addSeparator();
    Zoomtofit1 = action(xAxis, "Zoomtofit1", "Zoom to fit", [this] { engine_.Zoomtofit1Click(); });

    QMenu* data = menuBar()->addMenu("Data");
    data->setObjectName("Data1");
    ClearAll1 = action(data, "ClearAll1", "Clear All", [this] { engine_.ClearAll1Click(); });
    // "Save Start" and the "Record" button both call Save1Click, and setRecordCaption keeps their
    // captions in step.
    Save1 = action(data, "Save1", "Save Start", [this] { engine_.Save1Click(); });
    data->addSeparator();
    ExportPng1 = action(data, "ExportPng1", "Export PNG...", [this] { exportPng(); });
    ExportCsv1 = action(data, "ExportCsv1", "Export CSV...", [this] { exportCsv(); });

    Option1 = action(nullptr, "Option1", "Option", [this] {
        // Until the program sets onOption, the item does nothing.
        if (onOption) onOption();
    });
    Print1 = action(nullptr, "Print1", "Print", [this] { dialogs_.printWidget(*this); });
    QMenu* torque = menuBar()->addMenu("Torque");
    torque->setObjectName("Torque1");
    orque01 = action(torque, "orque01", "Torque=0", [this] { engine_.orque01Click(); });
}

QWidget* TForm_CANDATA::buildLimits() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // One validator, owned by the row, serves all six edits. The C locale makes '.' the decimal
    // separator whatever the system locale is.
    auto* validator = new QDoubleValidator(row);
    validator->setLocale(QLocale::c());
    const CanGraphSettings defaults;
    for (int a = 0; a < kCanAxes; ++a) {
        const LimitEdits& e = kLimitEdits[static_cast<size_t>(a)];
        const auto& limits = defaults.axes[static_cast<size_t>(a)];
        // Each edit stores itself at its iEdit slot and reports its axis on editingFinished. The
        // destructor blocks these signals before the engine is gone.
        auto edit = [&](const char* name, int index, const std::string& text) {
            auto* field = new QLineEdit(QString::fromStdString(text), row);
            field->setObjectName(name);
            field->setValidator(validator);
            field->setFixedWidth(kEditWidth);
            QPalette p = field->palette();
            p.setColor(QPalette::Text, e.colour);
            field->setPalette(p);
            connect(field, &QLineEdit::editingFinished, this,
                    [this, a] { limitsEdited(static_cast<CanAxis>(a)); });
            iEdit[static_cast<size_t>(index)] = field;
            return field;
        };
        auto* label = new QLabel(QString("%1  min").arg(e.axisName), row);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, e.colour);
        label->setPalette(p);
        h->addWidget(label);
        // The minimum comes first on screen, even though iEdit keeps the maximum at the lower
        // index.
        h->addWidget(edit(e.minimum, e.minimumIndex, limits.minimum));
        auto* maxLabel = new QLabel("max", row);
        // Reuses the palette that already carries the axis colour from the label before it.
        maxLabel->setPalette(p);
        h->addWidget(maxLabel);
        h->addWidget(edit(e.maximum, e.maximumIndex, limits.maximum));
        h->addSpacing(12);
    }
    h->addStretch();

    Button1 = new QPushButton("Start Graph", row);
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, [this] { engine_.Button1Click(); });
    Button2 = new QPushButton("Stop Graph", row);
    Button2->setObjectName("Button2");
    connect(Button2, &QPushButton::clicked, this, [this] { engine_.Button2Click(); });
    Button3 = new QPushButton("Record", row);
    Button3->setObjectName("Button3");
    connect(Button3, &QPushButton::clicked, this, [this] { engine_.Save1Click(); });
    h->addWidget(Button1);
    h->addWidget(Button2);
    h->addWidget(Button3);

    iSevenSegmentClock1 = new QLCDNumber(kClockDigits, row);
    iSevenSegmentClock1->setObjectName("iSevenSegmentClock1");
    iSevenSegmentClock1->setSegmentStyle(QLCDNumber::Flat);
    iSevenSegmentClock1->setMinimumSize(140, 36);
    iSevenSegmentClock1->setToolTip("Recording time left");
    // Starts at zero. showClock then holds the last value of each part it is given.
    iSevenSegmentClock1->display("00:00:00");
    h->addWidget(iSevenSegmentClock1);
    return row;
}

std::vector<NamedControl> TForm_CANDATA::namedControls() const {
    std::vector<NamedControl> table = {
        {"iPlot2", platform::TimePlot::staticMetaObject, iPlot2},
        {"iSevenSegmentClock1", QLCDNumber::staticMetaObject, iSevenSegmentClock1},
        {"Button1", QPushButton::staticMetaObject, Button1},
        {"Button2", QPushButton::staticMetaObject, Button2},
        {"Button3", QPushButton::staticMetaObject, Button3},
        {"StatusLine", QLabel::staticMetaObject, StatusLine},
        {"Zoomtofit1", QAction::staticMetaObject, Zoomtofit1},
        {"ClearAll1", QAction::staticMetaObject, ClearAll1},
        {"Save1", QAction::staticMetaObject, Save1},
        {"ExportPng1", QAction::staticMetaObject, ExportPng1},
        {"ExportCsv1", QAction::staticMetaObject, ExportCsv1},
        {"Option1", QAction::staticMetaObject, Option1},
        {"Print1", QAction::staticMetaObject, Print1},
        {"orque01", QAction::staticMetaObject, orque01},
    };
    // Listed in iEdit index order, so editNames[i] names iEdit[i].
    static const char* editNames[] = {"iEdit1", "iEdit2", "iEdit3", "iEdit4", "iEdit5", "iEdit6"};
    for (size_t i = 0; i < iEdit.size(); ++i)
        table.push_back({editNames[i], QLineEdit::staticMetaObject, iEdit[i]});
    // Static, so the c_str() pointers placed in the table stay valid after the call returns. Each
    // call rewrites them with the same text.
    static std::array<std::string, kCanTimeWindows.size()> itemNames;
    for (size_t i = 0; i < kCanTimeWindows.size(); ++i) {
        itemNames[i] = std::string("N") + kCanTimeWindows[i].caption + "1";
        table.push_back({itemNames[i].c_str(), QAction::staticMetaObject, timeWindowItems[i]});
    }
    return table;
}

// A spontaneous show (the window restored from the task bar) is no new start.
void TForm_CANDATA::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) engine_.FormShow();
}

void TForm_CANDATA::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // The engine closes its session only when the close stays accepted after the base handler.
    if (event->isAccepted()) engine_.FormClose();
}

void TForm_CANDATA::applyPlotChannel(int channel, const CanPlotChannel& setup) {
    // A channel outside 0 to kCanChannels-1 is ignored. A negative axis leaves the channel on its
    // current axis.
    if (channel < 0 || channel >= kCanChannels) return;
    iPlot2->setChannelTitle(channel, QString::fromStdString(setup.title));
    if (setup.axis >= 0) iPlot2->setChannelAxis(channel, setup.axis);
    iPlot2->setChannelColour(channel, colourOf(setup.rgb));
    iPlot2->setChannelVisible(channel, setup.visible);
    // A hidden channel also leaves the legend.
    iPlot2->setChannelInLegend(channel, setup.visible);
}

void TForm_CANDATA::applyGraphSettings(const CanGraphSettings& settings) {
    for (int a = 0; a < kCanAxes; ++a) {
        const LimitEdits& e = kLimitEdits[static_cast<size_t>(a)];
        const CanAxisLimits& limits = settings.axes[static_cast<size_t>(a)];
        // The edits take the saved texts even when those don't parse. setText emits no
        // editingFinished, so the engine is not told of them.
        iEdit[static_cast<size_t>(e.minimumIndex)]->setText(QString::fromStdString(limits.minimum));
        iEdit[static_cast<size_t>(e.maximumIndex)]->setText(QString::fromStdString(limits.maximum));
        const auto low = platform::parseDouble(limits.minimum);
        // The plot changes only when the minimum parses, and the span only when the maximum parses
        // too. Unlike the host's setAxisMinimum, tracking is not switched off here.
        if (!low) continue;
        iPlot2->setAxisMinimum(a, *low);
        if (const auto high = platform::parseDouble(limits.maximum))
            iPlot2->setAxisSpan(a, *high - *low);  // ignored unless positive
    }
    // A span of zero or less keeps the plot's current time span.
    if (settings.spanDays > 0) setTimeSpan(settings.spanDays);
}

void TForm_CANDATA::addPoint(int channel, platform::Runtime::WallClock when, double value) {
    iPlot2->addPoint(channel, when, value);
}

void TForm_CANDATA::clearPlot() {
    iPlot2->clear();
}

void TForm_CANDATA::setTimeSpan(double days) {
    iPlot2->setTimeSpan(days * kSecondsPerDay);
}

void TForm_CANDATA::fitTimeAxis() {
    iPlot2->zoomToFit();
}

void TForm_CANDATA::setAxisMinimum(CanAxis axis, double minimum) {
    // Tracking goes off before the minimum is set, as the host contract states.
    iPlot2->setAxisTracking(static_cast<int>(axis), false);
    iPlot2->setAxisMinimum(static_cast<int>(axis), minimum);
}

void TForm_CANDATA::setAxisSpan(CanAxis axis, double span) {
    iPlot2->setAxisSpan(static_cast<int>(axis), span);
}

void TForm_CANDATA::limitsEdited(CanAxis axis) {
    const LimitEdits& e = kLimitEdits[static_cast<size_t>(axis)];
    // Both texts are always sent, even when only one edit changed, so the engine always gets the
    // axis' full pair.
    engine_.axisLimitsChanged(axis,
                              iEdit[static_cast<size_t>(e.minimumIndex)]->text().toStdString(),
                              iEdit[static_cast<size_t>(e.maximumIndex)]->text().toStdString());
}

void TForm_CANDATA::setRecordCaption(const std::string& caption) {
    // The menu item reads "Save Start" while the button reads "Record". Any other caption appears
    // on both.
    Save1->setText(QString::fromStdString(caption == "Record" ? "Save Start" : caption));
    Button3->setText(QString::fromStdString(caption));
}

void TForm_CANDATA::showClock(const CanClock& clock) {
    // An unset part keeps its last value. With hours at 1, minutes set to 5 and seconds to 0, the
    // clock shows "01:05:00".
    if (clock.hours) clockHours_ = *clock.hours;
    if (clock.minutes) clockMinutes_ = *clock.minutes;
    if (clock.seconds) clockSeconds_ = *clock.seconds;
    iSevenSegmentClock1->display(
        QString::asprintf("%02d:%02d:%02d", clockHours_, clockMinutes_, clockSeconds_));
}

void TForm_CANDATA::showStatus(const CanGraphStatus& status) {
    StatusLine->setText(QString::fromStdString(canStatusText(status)));
}

void TForm_CANDATA::exportPng() {
    const auto path = dialogs_.saveFileName("Export PNG", "PNG images (*.png)", "");
    // A cancelled dialog gives no path and does nothing. A failed write reports the path.
    if (path && !iPlot2->savePng(QString::fromStdString(*path)))
        dialogs_.showMessage("Cannot write " + *path);
}

void TForm_CANDATA::exportCsv() {
    const auto path = dialogs_.saveFileName("Export CSV", "CSV files (*.csv)", "");
    if (path && !iPlot2->saveCsv(QString::fromStdString(*path)))
        dialogs_.showMessage("Cannot write " + *path);
}

}  // namespace torvex
