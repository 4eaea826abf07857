/*
 * Tests the start dialog, which lists COM ports and a CAN adapter and sets the connection's
 * interface mode and the COM set-up's port. create() builds the context, the connection, the COM
 * set-up and then the start dialog, because the start dialog is given the other three. run()
 * stores a script under "Form_Start" and runs the dialog modally through world.dialogs, so the
 * script acts while the dialog is shown. The tests cover listing, searching, refusal without a
 * selection, offline closing, the CAN offer, help and the fixed size.
 */
#include "torvexconfig/link/start_dialog.h"
#include "harness.h"
#include "torvexconfig/link/com_setup_dialog.h"
#include "torvexconfig/link/stator_connection.h"

#include "platform/gui/radio_group.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QRadioButton>
#include <QTest>

using namespace torvex;

namespace {

struct StartDialogTest : ::testing::Test {
    TorvexWorld world;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<StatorConnection> connection;
    std::unique_ptr<TFormCOMSetup> comSetup;
    std::unique_ptr<TForm_Start> start;

    // Ports and stators are added before this, so the dialog finds them when it lists what exists.
    void create() {
        ctx = std::make_unique<AppContext>(world.context());
        connection = std::make_unique<StatorConnection>(world.runtime, world.serial);
        comSetup = std::make_unique<TFormCOMSetup>(*ctx, TFormCOMSetup::kTorqueMeterPort);
        start = std::make_unique<TForm_Start>(*ctx, *comSetup, *connection);
    }
    // Runs the dialog as the program does, with a script for its buttons.
    int run(const std::function<void(TForm_Start&)>& script) {
        // Each run replaces the stored script; the cast is sound because only *start is run with
        // it.
        world.dialogs.modalScripts["Form_Start"] = [script](QDialog& d) {
            script(static_cast<TForm_Start&>(d));
        };
        return world.dialogs.execModal(*start);
    }
};

}  // namespace

TEST_F(StartDialogTest, ListsExistingPortsAndOkChoosesThePort) {
    world.serial.addEmptyPort(1);
    world.addStator(3, 4711);
    create();
    run([](TForm_Start& d) {
        EXPECT_EQ(d.RadioGroup1->items(), (QStringList{"COM1", "COM3"}));
        // Entry 1 is COM3, and OK stores it as port 2, counted from zero as in the COM set-up.
        d.RadioGroup1->click(1);
        d.BitBtn1Click();
    });
    EXPECT_EQ(connection->InterfaceMode, kInterfaceSerial);
    EXPECT_EQ(comSetup->PortNumber, 2);
}

TEST_F(StartDialogTest, SearchShowsSerialNumberSilenceAndBusyAndClosesEveryPort) {
    // A silent stator and an empty port both show "N.C."; only COM3's stator reports its serial
    // number.
    world.addStator(1, 1).faults().silent = true;
    world.addStator(3, 4711);
    world.serial.addEmptyPort(4);
    world.serial.setBusy(4, true);
    world.serial.addEmptyPort(5);
    create();
    run([](TForm_Start& d) { d.Button2Click(); });
    EXPECT_EQ(start->RadioGroup1->items(),
              (QStringList{"COM1  N.C.", "COM3  Torquemeter Serial No.   4711", "COM4  busy",
                           "COM5  N.C."}));
    // Each probed port can be opened again afterwards, so the search closed them; COM4 was busy
    // and is not checked.
    for (int com : {1, 3, 5}) {
        auto port = world.serial.createPort();
        EXPECT_TRUE(port->open(com, platform::LineSettings{}, 2048, 2048)) << "COM" << com;
    }
    // PortNumber 4 is COM5, the last port probed.
    EXPECT_EQ(comSetup->PortNumber, 4) << "left at the last port probed";
}

TEST_F(StartDialogTest, PortTakenAfterListingShowsBusy) {
    world.addStator(2, 99);
    create();
    run([this](TForm_Start& d) {
        // The holder keeps COM2 open until the script ends, so the search meets it already taken.
        auto holder = world.serial.createPort();
        ASSERT_TRUE(holder->open(2, platform::LineSettings{}, 2048, 2048));
        d.Button2Click();
    });
    EXPECT_EQ(start->RadioGroup1->itemText(0), "COM2  busy");
}

TEST_F(StartDialogTest, OkWithoutSelectionIsRefusedClosingCountsAsOffline) {
    world.addStator(1, 10);
    create();
    run([this](TForm_Start& d) {
        d.BitBtn1Click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(world.dialogs.count("message"), 1);
        EXPECT_EQ(world.dialogs.shownOf("message")[0].text, " Please select a torquemeter");
    });  // left open: the harness closes it as the title-bar button does
    // Closing without a choice leaves the program offline.
    EXPECT_EQ(connection->InterfaceMode, kInterfaceOffline);

    run([](TForm_Start& d) { d.Button1Click(); });
    // Button1 also ends in offline mode.
    EXPECT_EQ(connection->InterfaceMode, kInterfaceOffline);
}

TEST_F(StartDialogTest, CanAdapterIsOfferedOnlyWhenItInitialisesAndIsClosedAgain) {
    create();
    // An empty script: the harness closes the dialog, and the CAN probe has run by then.
    run([](TForm_Start&) {});
    EXPECT_EQ(start->RadioGroup2->items(), QStringList{TForm_Start::kCanEntry});
    EXPECT_FALSE(start->RadioGroup2->isEnabled());
    // The probe has closed the adapter again, so the offered entry does not keep it open.
    EXPECT_FALSE(world.can.isOpen());

    world.can.setPresent(false);
    run([](TForm_Start&) {});
    EXPECT_TRUE(start->RadioGroup2->items().isEmpty());
    EXPECT_FALSE(start->RadioGroup2->toolTip().isEmpty()) << "why there is none, on request";
}

TEST_F(StartDialogTest, HelpOpensTheOverviewAndF1TheDialogsTopic) {
    create();
    run([](TForm_Start& d) {
        d.Button3Click();
        QApplication::setActiveWindow(&d);
        QTest::keyClick(&d, Qt::Key_F1);
    });
    const auto help = world.dialogs.shownOf("help");
    // The button and the key each record one topic, in that order.
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].text, "Overview");
    EXPECT_EQ(help[1].text, "2");
}

TEST_F(StartDialogTest, SizeIsFixedAndFitsWhatItLists) {
    // Four stators on COM1 to COM4 with serial numbers 100001 to 100004 give the long search
    // entries.
    for (int com : {1, 2, 3, 4}) world.addStator(com, 100000 + com);
    create();
    // Every entry is drawn whole inside the dialog, and dragging the frame changes nothing.
    const auto checkFixedAndFitting = [](TForm_Start& d, const char* when) {
        QCoreApplication::processEvents();  // entries added while showing appear now
        // Equal minimum and maximum sizes mean the frame cannot be dragged to another size.
        EXPECT_EQ(d.minimumSize(), d.maximumSize()) << when;
        EXPECT_GE(d.width(), 460) << when;
        const auto entries = d.RadioGroup1->findChildren<QRadioButton*>();
        ASSERT_EQ(entries.size(), 4) << when;
        for (QRadioButton* entry : entries) {
            EXPECT_TRUE(entry->isVisible()) << when;
            // Uses each entry's preferred size at its position, so an entry cut short by its
            // parent still fails the check.
            const QRect inDialog(entry->mapTo(&d, QPoint(0, 0)), entry->sizeHint());
            EXPECT_TRUE(d.rect().contains(inDialog)) << when << ": " << entry->text().toStdString();
        }
        const QSize shown = d.size();
        // Asking for another size must leave the dialog as it was.
        d.resize(660, 231);
        EXPECT_EQ(d.size(), shown) << when;
    };
    // Checked twice, because searching lengthens every entry.
    run([&](TForm_Start& d) {
        checkFixedAndFitting(d, "shown");
        d.Button2Click();  // longer entries
        checkFixedAndFitting(d, "searched");
    });
}
