// The parameter panels against the simulated stator: every control of the
// parameter table as a named, tagged widget; user choices write at once,
// program changes never do; the key filter; layout state from the form.
#include "parameters/parameter_world.h"
#include "tests/torvexconfig/start_script.h"

#include "harness.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/mainwindow/small_windows.h"

#include "platform/gui/radio_group.h"
#include "torvexconfig/link/named_controls.h"
#include "torvexconfig/parameters/form_binding.h"
#include "torvexconfig/parameters/parameter_panels.h"
#include "torvexconfig/parameters/parameter_table.h"
#include "torvexconfig/parameters/read_all.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

using namespace torvex;

namespace {

// The world is declared before the panels, so it is built first and the panels bind to its form
// and writer.
struct PanelsTest : ::testing::Test {
    // A stator with a current output, so its writes are taken.
    ParameterWorld world{"1010001"};
    ParameterPanels panels{world.form, world.writer};

    // Looks up a control by name and casts it; a missing control or one of another type fails the
    // check with the name and returns null.
    template <class W>
    W* widget(const char* name) {
        auto* w = qobject_cast<W*>(panels.control(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Reads the dynamic "Tag" property, which is an invalid QVariant when the control has none.
    QVariant tag(const char* name) { return panels.control(name)->property("Tag"); }

    // What the user does to a choice: pick an entry.
    void choose(const char* name, int index) {
        // Goes through the widget the way a user would, so the write path runs: a radio group is
        // clicked, and anything else is taken to be a combo box.
        QWidget* w = panels.control(name);
        if (auto* radio = qobject_cast<platform::RadioGroup*>(w))
            radio->click(index);
        else
            qobject_cast<QComboBox*>(w)->setCurrentIndex(index);
    }
    // Gives the index a radio group or combo box shows; -1 means nothing is selected.
    int shownIndex(const char* name) {
        QWidget* w = panels.control(name);
        if (auto* radio = qobject_cast<platform::RadioGroup*>(w)) return radio->itemIndex();
        return qobject_cast<QComboBox*>(w)->currentIndex();
    }
};

bool isRadio(const ParameterRow& row) {
    // Rows written through the RadioGroup or Current writer show as radio groups.
    return row.writer == Writer::RadioGroup || row.writer == Writer::Current;
}

QStringList items(QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

}  // namespace

// Each row is checked by its kind: a special title is a label; a row with step 0 carries a base
// code that substitutedCode maps to its own code for build 1000021; radio rows and codes 98, 99
// and 110 have no Tag; all other rows are an edit or a combo box tagged with their code.
TEST_F(PanelsTest, EveryParameterRowHasItsNamedWidgetCarryingItsCode) {
    for (const ParameterRow& row : parameterRows()) {
        SCOPED_TRACE(std::to_string(row.code) + " " + row.control);
        if (row.writer == Writer::SpeedSensor) continue;  // the speed sensor window's
        QWidget* w = panels.control(row.control);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), row.control);
        if (row.shown == Shown::SpecialTitle) {
            EXPECT_NE(qobject_cast<QLabel*>(w), nullptr);
        } else if (row.step == 0) {
            // Temperature codes of messages 3 and 4 write through the control
            // of the code read-all reads; that code is its Tag.
            const int base = w->property("Tag").toInt();
            EXPECT_EQ(substitutedCode(base, "1000021"), row.code);
        } else if (isRadio(row)) {
            EXPECT_NE(qobject_cast<platform::RadioGroup*>(w), nullptr);
            EXPECT_FALSE(w->property("Tag").isValid());
        } else if (row.code == 98 || row.code == 99 || row.code == 110) {
            EXPECT_NE(qobject_cast<QLineEdit*>(w), nullptr);
            EXPECT_FALSE(w->property("Tag").isValid());
        } else {
            EXPECT_TRUE(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w));
            EXPECT_EQ(w->property("Tag").toInt(), row.code);
        }
    }
    // Only the first problem is printed, to keep the failure short.
    const auto problems = namedControlProblems(panels, panels.namedControls());
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
}

TEST_F(PanelsTest, CanMessageRowsAndFixedPanels) {
    for (int k = 0; k < ParameterForm::kCanMessages; ++k) {
        const CanRowNames& names = kCanRowNames[static_cast<size_t>(k)];
        SCOPED_TRACE(names.id);
        auto* high = widget<QLineEdit>(names.high);
        auto* low = widget<QLineEdit>(names.low);
        // The CAN texts are display-only, untagged, and copy the form's texts as they are.
        EXPECT_TRUE(high->isReadOnly() && low->isReadOnly());
        EXPECT_FALSE(high->property("Tag").isValid());
        EXPECT_EQ(high->text().toStdString(),
                  world.form.CanMessages[static_cast<size_t>(k)].high.text());
        EXPECT_EQ(low->text().toStdString(),
                  world.form.CanMessages[static_cast<size_t>(k)].low.text());
        // Each rate box offers eleven entries.
        EXPECT_EQ(items(widget<QComboBox>(names.rate)).size(), 11);
    }
    EXPECT_EQ(widget<QLineEdit>("Edit20")->text(), "0x0000");
    EXPECT_EQ(widget<QLineEdit>("Edit33")->text(), "Status");
    EXPECT_EQ(widget<QComboBox>("ComboBox17")->itemText(10), "OFF");
    for (const char* name : {"Hardware", "Software"})
        EXPECT_TRUE(widget<QLineEdit>(name)->isReadOnly());
    for (const char* name : {"SerialNo", "ImpRev2"})
        EXPECT_FALSE(panels.control(name)->isEnabled());

    auto* pages = widget<QTabWidget>("PC_AlarmControl");
    // The alarm control has exactly two pages, and the second page is named TS_AlarmChannel2.
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Range 1");
    EXPECT_EQ(pages->tabText(1), "Alarm2");
    EXPECT_EQ(pages->widget(1)->objectName(), "TS_AlarmChannel2");
    EXPECT_EQ(widget<QLabel>("lbl_analogOutTitle")->text(), "Analog output");
    // Every live display starts with "---" until a value arrives.
    for (const char* name : {"iAnalogOutput1", "iAnalogOutput2", "iAnalogOutput4", "iAnalogOutput8",
                             "iAnalogOutput5", "iAnalogOutput3"})
        EXPECT_EQ(widget<LiveDisplay>(name)->text(), "---");
}

TEST_F(PanelsTest, EntryTextsKeepTheirBlanks) {
    // Entries are compared as exact strings, so trimming or respacing any of them would fail.
    EXPECT_EQ(
        items(widget<QComboBox>("ComboBox12")),
        QStringList({"-10V to 10V", "-5V   to   5V", " 0V   to 10V", " 0V   to   5V", " n/a"}));
    EXPECT_EQ(widget<platform::RadioGroup>("CAN_Format")->items(), QStringList({"Long ", "Float"}));
    EXPECT_EQ(widget<platform::RadioGroup>("CANSpeed")->items(),
              QStringList({"1 M", "500 K", "250 K", "125 K"}));
    EXPECT_EQ(widget<platform::RadioGroup>("CAN_Format2")->title(), "Identifier length");
    EXPECT_EQ(widget<platform::RadioGroup>("Current_range")->items(),
              QStringList({"0 - 20 mA", "4 - 20 mA"}));
    const QStringList filterB = items(widget<QComboBox>("ComboFilterB"));
    ASSERT_EQ(filterB.size(), 8);
    // The eighth filter B entry is an empty string.
    EXPECT_EQ(filterB.back(), "");
}

TEST_F(PanelsTest, AUserChoiceWritesAtOnceAndShowsTheReply) {
    // Turned off so that the Current case writes as well; otherwise the next current write would
    // be skipped.
    world.writer.SkipNextCurrentWrite = false;
    // Each user choice must send exactly the request shown, ending in <CR>, the marker of a write,
    // where reads end in <ESC>.
    const struct {
        const char* control;
        int index;
        const char* request;
    } cases[] = {
        {"ComboBox5", 10, "$1490<CR>"},      // rate "OFF"
        {"ComboBox3", 2, "$1413<CR>"},       // rate "333"
        {"ComboFilterA", 2, "$1802<CR>"},    // by index
        {"ComboFilterC", 1, "$182120<CR>"},  // by entry text
        {"ComboBox12", 4, "$200<CR>"},       // " n/a" has no value
        {"CANSpeed", 1, "$121500<CR>"},     {"CAN_Format2", 1, "$1251<CR>"},
        {"Current_range", 0, "$2021<CR>"},  {"Current", 1, "$2030<CR>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Cleared for each case, so exactly one request is expected per choice.
        world.stator->log().clear();
        choose(c.control, c.index);
        EXPECT_EQ(world.requests(), std::vector<std::string>{c.request});
        // The index shown afterwards comes from the stator's reply, not from the click alone.
        EXPECT_EQ(shownIndex(c.control), c.index) << "the stator echoes the value back";
        const ParameterRow* row = nullptr;
        // The last row with this control and a positive step is taken; rows with step 0 write
        // through another code.
        for (const ParameterRow& r : parameterRows())
            if (c.control == std::string_view(r.control) && r.step > 0) row = &r;
        ASSERT_NE(row, nullptr);
        // The form's choice must follow the widget's index.
        EXPECT_EQ(choiceOf(world.form, *row)->index(), c.index);
    }
}

TEST_F(PanelsTest, SwitchingTheCurrentOutputOnRedrawsTheRangeBox) {
    world.writer.SkipNextCurrentWrite = false;
    // A range is chosen first so there is one to restore later.
    choose("ComboBox12", 2);
    world.stator->log().clear();
    choose("Current", 0);
    EXPECT_EQ(world.requests(), std::vector<std::string>{"$2031<CR>"});
    auto* range = widget<QComboBox>("ComboBox12");
    // Switching the current output with index 0 forces the range box to " n/a" and disables it.
    EXPECT_EQ(range->currentText(), " n/a");
    EXPECT_FALSE(range->isEnabled());

    choose("Current", 1);
    // Choosing index 1 brings back range index 2 and enables the box again.
    EXPECT_EQ(range->currentIndex(), 2) << "the saved range comes back";
    EXPECT_TRUE(range->isEnabled());
}

TEST_F(PanelsTest, ProgramChangesRedrawWithoutSending) {
    // Changes made through the form in code must show in the widgets, yet send nothing to the
    // stator.
    ParameterForm& f = world.form;
    f.CanMessages[4].rate.select(3);
    f.CANSpeed.select(2);
    f.Current.select(0);
    f.ComboFilterD.selectText("60");
    f.RatedTorque1.setText("500");
    f.ComboBox11.setEntries({"Torque 1 Filter A", "Speed A"});
    f.ComboBox11.select(1);
    f.CanMessages[2].high.setText("Temp. in Stator 1");
    // kNone shows as index -1 on the radio group.
    f.Current_range.select(ChoiceControl::kNone);

    EXPECT_EQ(shownIndex("ComboBox5"), 3);
    EXPECT_EQ(shownIndex("CANSpeed"), 2);
    EXPECT_EQ(shownIndex("Current"), 0);
    EXPECT_EQ(widget<QComboBox>("ComboFilterD")->currentText(), "60");
    EXPECT_EQ(widget<QLineEdit>("RatedTorque1")->text(), "500");
    EXPECT_EQ(items(widget<QComboBox>("ComboBox11")),
              QStringList({"Torque 1 Filter A", "Speed A"}));
    EXPECT_EQ(widget<QComboBox>("ComboBox11")->currentText(), "Speed A");
    EXPECT_EQ(widget<QLineEdit>("Edit14")->text(), "Temp. in Stator 1");
    EXPECT_EQ(shownIndex("Current_range"), -1);
    EXPECT_TRUE(world.requests().empty());
}

TEST_F(PanelsTest, ReadAllFillsTheWidgetsAndWritesOnlyTheCurrentOutput) {
    // Read-all runs on the same world, so its results land in the form the panels are bound to.
    ReadAll readAll{world.connection, world.form, world.host, world.writer};
    readAll.Button1Click();
    ASSERT_FALSE(world.connection.ResponseError);
    const auto& stored = world.stator->parameters();
    EXPECT_EQ(widget<QLineEdit>("MaxSpeed")->text().toStdString(),
              numberText(stored.value(109), 0));
    EXPECT_EQ(widget<QLineEdit>("Hardware")->text().toStdString(), world.form.Hardware.text());
    EXPECT_EQ(widget<QComboBox>("ComboBox1")->currentText().toStdString(),
              sampleRateTable().textOf(stored.value(133)).value_or("?"));
    EXPECT_EQ(widget<platform::RadioGroup>("CANSpeed")->itemIndex(), world.form.CANSpeed.index());
    std::vector<std::string> writes;
    // Only requests ending in <CR> are writes.
    for (const std::string& r : world.requests())
        if (r.find("<CR>") != std::string::npos) writes.push_back(r);
    // The first current write after start is skipped; the second is read-all's own.
    EXPECT_EQ(writes, (std::vector<std::string>{"$203<CR>", "$2030<CR>"}));
}

// Typed text goes into the form at once but is never sent.
TEST_F(PanelsTest, TypingIsStoredAndNeverSent) {
    auto* edit = widget<QLineEdit>("MaxSpeed");
    QTest::keyClicks(edit, "6000");
    EXPECT_EQ(world.form.MaxSpeed.text(), "6000");
    EXPECT_TRUE(world.requests().empty());
}

TEST_F(PanelsTest, KeyFilterTurnsCommaIntoPointAndEnterIntoTab) {
    const struct {
        char typed, filtered;
    } keys[] = {{',', '.'}, {'\r', '\t'}, {'\n', '\t'}, {'5', '5'}, {'.', '.'}, {'-', '-'}};
    // filterParameterKey alone turns a comma into a point and CR or LF into a tab, and leaves
    // other keys unchanged.
    for (const auto& k : keys) EXPECT_EQ(filterParameterKey(k.typed), k.filtered) << k.typed;

    panels.show();
    // The panels are shown and made the active window so that the focus checks below can pass.
    QApplication::setActiveWindow(&panels);
    for (const char* name : {"RatedTorque1", "Sensitivity2N", "ReceiveIdentifier", "Edit7"}) {
        SCOPED_TRACE(name);
        auto* edit = widget<QLineEdit>(name);
        edit->clear();
        // Typing "12,5" must arrive as "12.5" in these fields.
        QTest::keyClicks(edit, "12,5");
        EXPECT_EQ(edit->text(), "12.5");
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Return);
        // Return must take focus away from the field, as Tab would.
        EXPECT_FALSE(edit->hasFocus()) << "Enter moves on like Tab";
    }
    EXPECT_EQ(world.form.RatedTorque1.text(), "12.5");
    // The alarm limits take what is typed.
    auto* alarm = widget<QLineEdit>("E_AlarmMin1");
    QTest::keyClicks(alarm, "1,5");
    EXPECT_EQ(alarm->text(), "1,5");
    EXPECT_TRUE(world.requests().empty());
}

TEST_F(PanelsTest, TabGoesThroughThePanelsInReadingOrder) {
    panels.show();
    // Where Tab goes from the first field on, skipping what takes no input.
    std::vector<std::string> chain;
    // Walks the focus chain once round from RatedTorque1, keeping only visible, enabled, named
    // widgets that accept Tab focus.
    QWidget* w = panels.control("RatedTorque1");
    do {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->objectName().isEmpty())
            chain.push_back(w->objectName().toStdString());
        w = w->nextInFocusChain();
    } while (w != panels.control("RatedTorque1"));
    // A name missing from the chain gets chain.size() as its position.
    const auto position = [&](const char* name) {
        return std::find(chain.begin(), chain.end(), name) - chain.begin();
    };
    const char* order[] = {"RatedTorque1", "Sensitivity1P",     "Sensitivity1N", "SerialNoS",
                           "ImpRev",       "MaxSpeed",          "ComboBox11",    "ComboBox12",
                           "ComboBox13",   "ComboBox15",        "ComboFilterA",  "ComboFilterD",
                           "E_AlarmMin1",  "E_AlarmMax1",       "Edit37",        "Edit38",
                           "CANONOFF_0",   "ReceiveIdentifier", "Edit1",         "ComboBox1",
                           "Edit2",        "ComboBox2",         "Edit11",        "ComboBox17"};
    // Each name must come strictly before the next; a missing name takes the end position, so it
    // fails unless it is the last.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(position(order[i - 1]), position(order[i]))
            << order[i - 1] << " before " << order[i];
    // Read-only and display fields must be absent from the chain, which shows up as the end
    // position.
    for (const char* passed : {"Hardware", "Software", "Edit12", "Edit23"})
        EXPECT_EQ(position(passed), static_cast<long>(chain.size())) << passed;
}

TEST_F(PanelsTest, LayoutStateFollowsTheForm) {
    ParameterForm& f = world.form;
    panels.show();
    EXPECT_TRUE(panels.control("pnl_temperature")->isHidden());
    // Before any change the temperature panel is hidden and Panel5 has its starting width.
    EXPECT_EQ(panels.Panel5->width(), ParameterForm::kStartPanelWidth);

    f.speedA.setVisible(false);
    f.pnl_temperature.setVisible(true);
    f.statorTemperatures.setVisible(true);
    f.CanMessages[2].setEnabled(false);
    f.TS_AlarmChannel2.setText("n/a");
    f.TS_AlarmChannel2.setEnabled(false);
    f.Label48.setEnabled(false);
    f.lbl_analogOutTitle.setTitle(ParameterWriter::kSpecialTitle, TitleControl::kAlertColour);
    f.iAnalogOutput1.setDecimals(3);
    // The widths change in the form first, and applyWidths then carries them over to the panels.
    f.setWidths(ParameterForm::kTemperatureWidth, ParameterForm::kTemperaturePanelWidth);
    panels.applyWidths();

    // With speedA hidden, Label38 and iAnalogOutput2 are hidden, while Label42 and iAnalogOutput4
    // stay shown.
    for (const char* name : {"Label38", "iAnalogOutput2"})
        EXPECT_TRUE(panels.control(name)->isHidden()) << name;
    for (const char* name : {"Label42", "iAnalogOutput4"})
        EXPECT_FALSE(panels.control(name)->isHidden()) << name;
    for (const char* name : {"pnl_temperature", "Label45", "iAnalogOutput3"})
        EXPECT_FALSE(panels.control(name)->isHidden()) << name;
    // Disabling message 3 disables its edits Edit3, Edit14 and Edit25 and its rate ComboBox3,
    // while Edit4 stays enabled.
    for (const char* name : {"Edit3", "Edit14", "Edit25", "ComboBox3"})
        EXPECT_FALSE(panels.control(name)->isEnabled()) << name;
    EXPECT_TRUE(panels.control("Edit4")->isEnabled());
    auto* pages = widget<QTabWidget>("PC_AlarmControl");
    EXPECT_EQ(pages->tabText(1), "n/a");
    EXPECT_FALSE(pages->isTabEnabled(1));
    EXPECT_FALSE(panels.control("Label48")->isEnabled());
    auto* title = widget<QLabel>("lbl_analogOutTitle");
    EXPECT_EQ(title->text(), "Analog output special RZ");
    // The alert colour shows as RGB 231, 64, 17 in the title's WindowText.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(231, 64, 17));
    auto* torque = widget<LiveDisplay>("iAnalogOutput1");
    EXPECT_EQ(torque->decimals(), 3);
    torque->showValue(12.5);
    // A display set to three decimals shows 12.5 as "12.500".
    EXPECT_EQ(torque->text(), "12.500");
    EXPECT_EQ(panels.Panel5->width(), ParameterForm::kTemperaturePanelWidth);

    // The page selection follows in both directions: from the form to the tabs and from a user's
    // tab back to the form.
    f.PC_AlarmControl.select(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    pages->setCurrentIndex(0);  // the user turns the page back
    EXPECT_EQ(f.PC_AlarmControl.index(), 0);
}

// The panels are destroyed inside the inner scope; after that the form must drop its change hooks,
// and later form changes must not reach the panels.
TEST(PanelsLifetime, TheFormOutlivesItsPanels) {
    ParameterWorld world;
    { ParameterPanels panels(world.form, world.writer); }
    EXPECT_FALSE(world.form.RatedTorque1.onChanged);
    world.form.RatedTorque1.setText("1");
    world.form.ComboBox11.setEntries({"N.C."});
    world.form.setWidths(ParameterForm::kTemperatureWidth, ParameterForm::kTemperaturePanelWidth);
}

// --- the panels in the main window ---

namespace {

// Each call to start adds another simulated stator to the world and builds a new application
// against it.
struct MainWindowParameters : ::testing::Test {
    TorvexWorld world;
    std::unique_ptr<TorvexApplication> app;
    sim::stator::StatorSim* stator = nullptr;

    // A stator of this build on COM1; the program started against it.
    void start(const std::string& hardware = "1000001", double firmware = 250) {
        sim::stator::Options options;
        options.hardware = hardware;
        options.firmware = firmware;
        world.stators.push_back(std::make_unique<sim::stator::StatorSim>(world.runtime, options));
        stator = world.stators.back().get();
        world.serial.attach(1, *stator);
        app = std::make_unique<TorvexApplication>(world.context());
        // Set before start so that start uses the file in the test folder.
        form().DefaultConfiguration = path("defaultConf.ini");
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        stator->log().clear();
    }
    TForm1& form() { return app->Form1(); }
    QWidget* control(const char* name) { return form().Panels->control(name); }
    QString text(const char* name) { return qobject_cast<QLineEdit*>(control(name))->text(); }
    std::string path(const std::string& name) {
        return world.dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // The requests ending in <CR>, which are the stator writes.
    std::vector<std::string> writes() const {
        std::vector<std::string> out;
        for (const std::string& r : stator->log().requests())
            if (r.find("<CR>") != std::string::npos) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST_F(MainWindowParameters, StartEndsWithReadAllIntoThePanels) {
    start();
    EXPECT_EQ(text("MaxSpeed").toStdString(), numberText(stator->parameters().value(109), 0));
    EXPECT_EQ(text("Hardware"), "1000001");
    // After start the loading notice is hidden, the status timer runs and no message has been
    // shown.
    EXPECT_FALSE(app->Form_load().isVisible());
    EXPECT_TRUE(app->connection().Timer_status->enabled());
    EXPECT_TRUE(world.dialogs.shownOf("message").empty());
    // Every widget of the panels is findable from the window by its name.
    const auto problems = namedControlProblems(form(), form().namedControls());
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
}

TEST_F(MainWindowParameters, WindowWidthFollowsTheTemperaturePanel) {
    // For each build, the window and Panel5 widths and which temperature displays are shown; build
    // 1002002 shows the stator temperatures in the normal width.
    const struct {
        const char* hardware;
        int window, panel;
        bool temperatures;
        bool statorTemperatures;
    } cases[] = {
        {"1000001", ParameterForm::kStartWidth, ParameterForm::kStartPanelWidth, false, false},
        {"2011112", ParameterForm::kStartWidth, ParameterForm::kStartPanelWidth, false, false},
        {"1000021", ParameterForm::kTemperatureWidth, ParameterForm::kTemperaturePanelWidth, true,
         true},
        // Stator temperatures without the rotor's: shown in the normal width.
        {"1002002", ParameterForm::kStartWidth, ParameterForm::kStartPanelWidth, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hardware);
        start(c.hardware);
        EXPECT_EQ(form().maximumWidth(), c.window);
        EXPECT_EQ(form().width(), c.window);
        EXPECT_LE(form().minimumSizeHint().width(), c.window) << "the panels fit";
        EXPECT_EQ(form().Panels->Panel5->width(), c.panel);
        EXPECT_EQ(control("pnl_temperature")->isVisible(), c.temperatures);
        for (const char* name : {"Label45", "iAnalogOutput7", "Label46", "iAnalogOutput3"})
            EXPECT_EQ(control(name)->isVisible(), c.statorTemperatures) << name;
        // No group is squeezed below what its controls need.
        for (QGroupBox* box : form().findChildren<QGroupBox*>()) {
            if (!box->isVisible()) continue;
            EXPECT_GE(box->width(), box->minimumSizeHint().width()) << box->title().toStdString();
        }
        // The application is dropped before the next start builds a new one.
        app.reset();
    }
}

TEST_F(MainWindowParameters, MenuItemsFollowTheFirmwareVersion) {
    const struct {
        double firmware;
        bool diagnostics, simulate;
    } cases[] = {{120, false, false}, {134, true, false}, {242, true, false}, {250, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        start("1000001", c.firmware);
        EXPECT_EQ(form().Diagnostics1->isVisible(), c.diagnostics);
        EXPECT_EQ(form().SpecialRZFunction1->isVisible(), c.diagnostics);
        EXPECT_EQ(form().Simulate1->isVisible(), c.simulate);
        app.reset();
    }
}

TEST_F(MainWindowParameters, ReloadShowsTheNoticeAndReadsAllAgain) {
    start();
    // The stator's value under 109 is changed so that the reread can be seen in MaxSpeed.
    stator->parameters().set(109, 7500);
    bool noticeUp = false;
    // Notes whether the loading notice was visible while any request was being sent.
    struct Watch : StatorConnection::Observer {
        std::function<void()> seen;
        void requestSent(const std::string&, int) override { seen(); }
    } watch;
    watch.seen = [&] { noticeUp = noticeUp || app->Form_load().isVisible(); };
    app->connection().addObserver(watch);
    form().LoadConfigurationOKV1->trigger();
    app->connection().removeObserver(watch);
    EXPECT_TRUE(noticeUp) << "\"Start...\" is up while the stator is read";
    EXPECT_FALSE(app->Form_load().isVisible());
    EXPECT_EQ(text("MaxSpeed"), "7500");
}

TEST_F(MainWindowParameters, SendAllWritesTheSetThenResetsTheStatus) {
    start();
    form().SendAll1->trigger();
    // Send all writes 48 parameters and then ends with the $053 request.
    EXPECT_EQ(writes().size(), 48u);
    EXPECT_EQ(stator->log().requests().back(), "$053<ESC>");
    EXPECT_TRUE(world.dialogs.shownOf("message").empty());
    // No override cursor is left once sending is done.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
}

TEST_F(MainWindowParameters, SavingWritesTheShownSetAndReportsAFailure) {
    start();
    // The default configuration file is written before saving.
    world.writeFile("defaultConf.ini", "[CAN]\nCANSpeed=1\n");
    world.dialogs.fileAnswers.push_back(path("bench"));  // typed without extension
    form().SaveParameter1->trigger();
    const auto saves = world.dialogs.shownOf("save");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].text, "Torvex Parameter File (*.Q7x)");
    // The ".Q7x" extension is added to the name that was typed without one.
    const std::string saved = world.readFile("bench.Q7x");
    EXPECT_NE(saved.find("Max Speed=" + text("MaxSpeed").toStdString()), std::string::npos)
        << saved;
    EXPECT_TRUE(world.dialogs.shownOf("message").empty());
    EXPECT_TRUE(writes().empty()) << "saving sends nothing";

    // A path in a folder that does not exist makes the save fail, and the message must name that
    // path.
    world.dialogs.fileAnswers.push_back(path("missing/dir/set.Q7x"));
    form().SaveParameter1->trigger();
    const auto messages = world.dialogs.shownOf("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("missing/dir/set.Q7x"), std::string::npos);
}

TEST_F(MainWindowParameters, LoadingFillsThePanelsAndAsksBeforeSending) {
    start();
    world.writeFile("set.Q7x", "[TestReport]\nMax Speed=1234\n[CAN]\nCANSampleRate1=OFF\n");
    const struct {
        bool chooseFile;
        platform::DialogButton answer;
        bool sent;
    } cases[] = {
        {true, platform::DialogButton::No, false},
        {false, platform::DialogButton::No, false},
        {true, platform::DialogButton::Yes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chooseFile ? "file" : "cancelled") +
                     (c.sent ? ", yes" : ", no"));
        world.dialogs.clear();
        stator->log().clear();
        // MaxSpeed is set through the widget, so a cancelled load is expected to leave "999".
        qobject_cast<QLineEdit*>(control("MaxSpeed"))->setText("999");
        // An empty optional stands for cancelling the file dialog.
        world.dialogs.fileAnswers.push_back(c.chooseFile ? std::optional(path("set.Q7x"))
                                                         : std::nullopt);
        world.dialogs.buttonAnswers.push_back(c.answer);
        form().LoadParameter1->trigger();

        const auto questions = world.dialogs.shownOf("messageBox");
        // The question about writing the values is asked even when no file was chosen.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, "Write new values to the torquemter?");
        EXPECT_EQ(text("MaxSpeed").trimmed(), c.chooseFile ? "1234" : "999");
        if (c.chooseFile) {
            EXPECT_EQ(qobject_cast<QComboBox*>(control("ComboBox1"))->currentText(), "OFF");
        }
        if (c.sent) {
            // The file names no identifiers for messages 2 to 11: those are
            // skipped, the rest of the set goes out.
            const auto w = writes();
            // Among the writes must be Max Speed with the value from the file.
            EXPECT_NE(std::find(w.begin(), w.end(), "$1091234<CR>"), w.end());
            EXPECT_EQ(stator->log().requests().back(), "$053<ESC>");
            EXPECT_TRUE(form().statusText().isEmpty());
        } else {
            EXPECT_TRUE(stator->log().requests().empty());
            // The watch tick clears passing texts, not this one.
            world.runtime.advance(1000);
            EXPECT_EQ(form().statusText(), "DATA IN TORQUEMETER IS NOT ACTUELL");
        }
    }
}

TEST_F(MainWindowParameters, AFileNameWithoutExtensionMeansTheParameterFile) {
    start();
    world.writeFile("plain", "[TestReport]\nMax Speed=2222\n");
    world.writeFile("plain.Q7x", "[TestReport]\nMax Speed=1111\n");
    world.writeFile("only.Q7x", "[TestReport]\nMax Speed=3333\n");
    const struct {
        const char* typed;
        const char* maxSpeed;
    } cases[] = {{"plain", "2222"}, {"only", "3333"}, {"plain.Q7x", "1111"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        world.dialogs.fileAnswers.push_back(path(c.typed));
        world.dialogs.buttonAnswers.push_back(platform::DialogButton::No);
        form().LoadParameter1->trigger();
        EXPECT_EQ(text("MaxSpeed"), c.maxSpeed);
    }
    EXPECT_TRUE(world.dialogs.shownOf("message").empty());
}
