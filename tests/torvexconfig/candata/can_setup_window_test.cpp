/*
 * Tests the CAN set-up window against a CanSetup that sits on a TorvexWorld's temporary directory
 * and a FakeCanGraph that records each channel and setting it is handed. Each test arranges the
 * settings file and then calls create(), because the window reads the file while it is being
 * built. The tests check that widgets can be found by their design names and that loading fills
 * widgets without running the presets. They also check that edits reach the CanSetupForm rows at
 * once, that Apply writes the file and pushes every channel to the graph, and that Cancel does
 * neither. Message and help dialogs go to world.dialogs, where they are recorded.
 */
#include "can_setup_world.h"
#include "harness.h"

#include "platform/gui/radio_group.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "torvexconfig/candata/can_setup_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <memory>

namespace {

using torvex::TForm_setupcan;

// The window on a temporary settings directory, with the main window's CAN
// transmit identifiers 416 + k - 1 for messages k = 1..11.
class CanSetupWindowTest : public ::testing::Test {
protected:
    TorvexWorld world;
    torvex::AppContext context = world.context();
    torvex::ParameterForm parameters;
    torvex::CanSetupForm form;
    FakeCanGraph graph;
    // Declared after form, parameters, graph and context, so member initialisation order has all
    // four built before the set-up is constructed from them.
    torvex::CanSetup setup{form, parameters, graph, context.settingsDir};
    // The last member, so it is destroyed first, before the set-up and context that it was created
    // with.
    std::unique_ptr<TForm_setupcan> window;

    // Message k gets identifier 416 + k - 1: message 1 is 416 and message 7 is 422, which the
    // preset test expects to see copied into a row.
    CanSetupWindowTest() {
        for (int k = 1; k <= torvex::ParameterForm::kCanMessages; ++k)
            parameters.CanMessages[static_cast<size_t>(k - 1)].id.setText(
                std::to_string(416 + k - 1));
    }

    // Kept out of the constructor so a test can write the settings file first. A second call
    // replaces the window that is already there.
    void create() { window = std::make_unique<TForm_setupcan>(context, setup); }

    template <class W>
    W* find(const char* name) const {
        // EXPECT_NE records a non-fatal failure naming the widget and still returns null, so a
        // caller has to check the pointer before using it.
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The settings file path from the set-up. Tests use it to see whether Apply wrote anything,
    // and one test blocks writing by creating a directory here.
    std::string iniPath() const { return setup.file().path(); }
};

TEST_F(CanSetupWindowTest, EveryControlIsFoundByItsName) {
    create();
    EXPECT_EQ(window->windowTitle(), "CAN setup");
    // The window's own list of named controls must produce no problems before the individual names
    // are checked below.
    EXPECT_TRUE(torvex::namedControlProblems(*window, window->namedControls()).empty());

    // Row 3 as the window design names it, and the last row.
    const std::pair<const char*, QWidget*> cells[] = {
        {"ComboBox103", window->rows[3].Value},
        {"ComboBox123", window->rows[3].YAxis},
        {"ComboBox143", window->rows[3].OnOff},
        {"ColorBox4", window->rows[3].Color},
        {"Edit4", window->rows[3].Identifier},
        {"Edit123", window->rows[3].CustomName},
        {"ComboBox163", window->rows[3].Byte},
        {"Edit143", window->rows[3].Multiplier},
        {"ComboBox115", window->rows[15].Value},
        {"ColorBox16", window->rows[15].Color},
        {"Edit16", window->rows[15].Identifier},
        {"Edit155", window->rows[15].Multiplier},
        {"ComboBox1", window->ComboBox1},
        {"RadioGroup1", window->RadioGroup1},
        {"Edit17", window->Edit17},
        {"BitBtn1", window->BitBtn1},
        {"BitBtn2", window->BitBtn2},
    };
    // The design names follow no single rule. ComboBox names use 100 plus the row index (row 3
    // gives ComboBox103, row 15 gives ComboBox115). Edit and ColorBox names use the index plus one
    // (Edit4, ColorBox16). The multiplier edit uses 140 plus the index (Edit143, Edit155).
    for (const auto& [name, widget] : cells) {
        SCOPED_TRACE(name);
        // Fatal, so a missing member ends the test before it is dereferenced; SCOPED_TRACE names
        // the cell in the failure.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), name);
        // Lookup by name has to land on this very member, not on another widget that shares the
        // name.
        EXPECT_EQ(window->findChild<QWidget*>(name), widget);
    }

    // Gathers the text of every label in the window so headings and row captions can be checked
    // without knowing which widget holds them.
    QStringList labels;
    for (const QLabel* l : window->findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"Value", "Y-Axis", "On / Off", "Color", "Identifier", "Custom Name",
                             "Byte", "Multiplier", "Channel 0", "Channel 9", "Channel 15"})
        EXPECT_TRUE(labels.contains(text)) << text;
    // Rows run from Channel 0 to Channel 15, so 16 rows; a "Channel 16" label would mean an extra
    // row.
    EXPECT_FALSE(labels.contains("Channel 16"));
    EXPECT_EQ(window->BitBtn1->text(), "Apply");
    EXPECT_EQ(window->BitBtn2->text(), "Cancel");
    EXPECT_EQ(window->RadioGroup1->title(), "Time Format");
    EXPECT_EQ(window->RadioGroup1->items(), (QStringList{"ms", "time", "date / time", "wintime"}));
    // ComboBox1 is the sample-rate choice: entry 0 shows "10ms", and entry 6 is saved as Sample
    // rate 6.
    EXPECT_EQ(window->ComboBox1->count(), 17);
    EXPECT_EQ(window->rows[0].Value->count(), 9);
}

// Loading must fill the widgets as they are stored and must not run the preset handler that a
// user's choice runs.
TEST_F(CanSetupWindowTest, ShowsTheFileAsLoadedWithoutRunningThePresets) {
    // Row 0 names a preset but keeps its own identifier: loading is no choice.
    world.writeFile(torvex::kCanOptionsFile,
                    "[Channel0]\nValue=0\nIdentifier=555\nOn / Off=0\nName=mine\n"
                    "[Save Data]\nSample rate=0\nTime format=1\n[Countdown]\nTime=30\n");
    create();
    EXPECT_EQ(window->rows[0].Value->currentText(), "Torque1 Filter A");
    // The file's 555 survives. Choosing preset 0 by hand would write 416, message 1's identifier,
    // as the preset test shows.
    EXPECT_EQ(window->rows[0].Identifier->text(), "555");
    EXPECT_EQ(window->rows[0].CustomName->text(), "mine");
    // "On / Off=0" shows ON, so the stored value is the combo index and index 0 is ON.
    EXPECT_EQ(window->rows[0].OnOff->currentText(), "ON");
    // Row 1 has no section in the file and falls back to OFF.
    EXPECT_EQ(window->rows[1].OnOff->currentText(), "OFF");
    // Sample rate 0 is the first combo entry and Time format 1 is the second radio item; the
    // countdown Time goes into Edit17.
    EXPECT_EQ(window->ComboBox1->currentText(), "10ms");
    EXPECT_EQ(window->RadioGroup1->itemIndex(), 1);
    EXPECT_EQ(window->Edit17->text(), "30");
}

TEST_F(CanSetupWindowTest, ColourBoxesShowSwatchesAndTheHouseColours) {
    create();
    const QColor house[] = {QColor(0, 135, 132), QColor(79, 36, 84), QColor(231, 64, 17)};
    // Only rows 0 to 3 are checked: the first three show the house colours and row 3 shows black.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QComboBox* box = window->rows[static_cast<size_t>(i)].Color;
        ASSERT_EQ(box->count(), static_cast<int>(torvex::canColourList().size()));
        // Reads the centre pixel of a 16 x 12 rendering of the selected entry's icon, which is
        // where the swatch colour shows.
        const QImage shown = box->itemIcon(box->currentIndex()).pixmap(16, 12).toImage();
        EXPECT_EQ(QColor(shown.pixel(8, 6)), i < 3 ? house[i] : QColor(Qt::black));
    }
    EXPECT_EQ(window->rows[0].Color->currentText(), "Torque Teal");
    // Entry 9 of the colour list draws pure red.
    const QImage red = window->rows[5].Color->itemIcon(9).pixmap(16, 12).toImage();
    EXPECT_EQ(QColor(red.pixel(8, 6)), QColor(Qt::red));
}

TEST_F(CanSetupWindowTest, AUserChangeReachesTheFormAtOnce) {
    create();
    window->show();
    QTest::keyClicks(window->rows[4].Identifier, "417");
    // Index 0 is ON. Qt signals only a real index change, so this edit reaches the form only if
    // the row did not already show index 0.
    window->rows[4].OnOff->setCurrentIndex(0);
    // Byte index 1 is what the form reports as the first data half.
    window->rows[4].Byte->setCurrentIndex(1);
    QTest::keyClicks(window->rows[4].Multiplier, "0.5");

    // Decoding reads these before any "Apply".
    const torvex::CanChannelRow& row = form.rows[4];
    EXPECT_EQ(row.Identifier.text(), "417");
    EXPECT_TRUE(row.on());
    EXPECT_TRUE(row.firstDataHalf());
    EXPECT_EQ(row.Multiplier.text(), "0.5");
    EXPECT_FALSE(platform::fileExists(iniPath()));
}

// Qt emits the change signal only when the index really changes, so this test relies on row 0's
// Value not starting at entry 0.
TEST_F(CanSetupWindowTest, ChoosingAPresetFillsTheRowsWidgets) {
    create();
    window->show();
    window->rows[0].Value->setCurrentIndex(0);  // "Torque1 Filter A"
    EXPECT_EQ(window->rows[0].Identifier->text(), "416");
    EXPECT_EQ(window->rows[0].CustomName->text(), "Torque1 FilterA / Nm");
    EXPECT_EQ(window->rows[0].Byte->currentText(), "Byte4-7");
    EXPECT_EQ(window->rows[0].Multiplier->text(), "0.001");
    EXPECT_EQ(window->rows[0].YAxis->currentText(), "Torque");

    // The handler knows its row: row 6 gets speed A from message 7.
    window->rows[6].Value->setCurrentIndex(4);  // "Speed A ind."
    // Row 6 takes message 7's identifier, 416 + 7 - 1 = 422.
    EXPECT_EQ(window->rows[6].Identifier->text(), "422");
    EXPECT_EQ(window->rows[6].CustomName->text(), "Speed A / rpm");
    // Row 0 keeps what its own preset gave it, so each row's handler writes only its own row.
    EXPECT_EQ(window->rows[0].Identifier->text(), "416");
}

TEST_F(CanSetupWindowTest, ApplyWritesAppliesAndCloses) {
    create();
    window->show();
    window->rows[5].OnOff->setCurrentIndex(0);
    QTest::keyClicks(window->rows[5].CustomName, "five");
    // Colour entry 12 arrives at the graph as 0x0000FF.
    window->rows[5].Color->setCurrentIndex(12);  // "Blue"
    window->ComboBox1->setCurrentIndex(6);       // "1s"
    // Cleared because creating the window already applies channels. The size check below then
    // counts only what Apply pushed.
    graph.channels.clear();

    window->BitBtn1->click();

    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    // Apply hands over every channel, kCanChannels in all, whether or not the user changed it.
    EXPECT_EQ(graph.channels.size(), static_cast<size_t>(torvex::kCanChannels));
    EXPECT_TRUE(graph.channels[5].visible);
    EXPECT_EQ(graph.channels[5].title, "five");
    EXPECT_EQ(graph.channels[5].rgb, 0x0000FFu);
    const platform::IniFile ini(iniPath());
    EXPECT_EQ(ini.readString("Channel5", "Name", ""), "five");
    // The sample-rate combo index is what gets stored.
    EXPECT_EQ(ini.readInteger("Save Data", "Sample rate", -1), 6);
    // A successful write shows no message.
    EXPECT_EQ(world.dialogs.count("message"), 0);
}

TEST_F(CanSetupWindowTest, ApplySaysSoWhenTheFileCannotBeWritten) {
    create();
    // A directory where the file should go makes opening it for writing fail.
    ASSERT_EQ(::mkdir(iniPath().c_str(), 0700), 0);
    window->show();
    window->BitBtn1->click();
    const auto messages = world.dialogs.shownOf("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot write " + iniPath());
    // The write failure is reported once, yet the dialog still closes as accepted.
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(CanSetupWindowTest, CancelWritesAndAppliesNothingButKeepsTheChanges) {
    create();
    // Creating the window applies channels, so the count taken here is the baseline Cancel must
    // leave as it is.
    const int appliedAtCreation = graph.applied;
    window->show();
    window->rows[2].OnOff->setCurrentIndex(0);
    QTest::keyClicks(window->rows[2].Identifier, "420");

    window->BitBtn2->click();

    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(graph.applied, appliedAtCreation);
    // Channel 2 keeps the state it had at creation, which is not visible, even though the row was
    // switched on.
    EXPECT_FALSE(graph.channels[2].visible);
    EXPECT_FALSE(platform::fileExists(iniPath()));
    // Edits reach the form at once, so Cancel leaves them there even though the file and graph
    // stay untouched.
    EXPECT_TRUE(form.rows[2].on());
    EXPECT_EQ(form.rows[2].Identifier.text(), "420");
}

TEST_F(CanSetupWindowTest, F1ShowsTheWindowsHelpTopic) {
    create();
    window->show();
    // The window is made active before F1 is sent, as it would be when a user presses the key.
    QApplication::setActiveWindow(window.get());
    QTest::keyClick(window.get(), Qt::Key_F1);
    const auto help = world.dialogs.shownOf("help");
    ASSERT_EQ(help.size(), 1u);
    // The recorder should hold exactly one topic, the one this window opens.
    EXPECT_EQ(help[0].text, "3623");
}

}  // namespace
