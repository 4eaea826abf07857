// The rotor read from the main window's menu, its window and "Save", on the
// simulated stator in virtual time.
#include "torvexconfig/parameters/rotor_window.h"
#include "harness.h"
#include "platform/gui/radio_group.h"
#include "sim/stator/state.h"
#include "tests/torvexconfig/start_script.h"
#include "torvexconfig/link/start_dialog.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/mainwindow/application.h"
#include "torvexconfig/mainwindow/main_window.h"
#include "torvexconfig/mainwindow/small_windows.h"
#include "torvexconfig/parameters/parameter_panels.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <ostream>

#include <algorithm>

using namespace torvex;

namespace {

struct RotorWindowTest : ::testing::Test {
    TorvexWorld world;
    sim::stator::StatorSim* stator = nullptr;
    std::unique_ptr<TorvexApplication> app;

    // A stator of this build on COM1, connected and read as after start-up;
    // its rotor carries a test report of its own.
    void connect(const std::string& hardware = "1000001") {
        sim::stator::Options options;
        options.hardware = hardware;
        world.stators.push_back(std::make_unique<sim::stator::StatorSim>(world.runtime, options));
        stator = world.stators.back().get();
        world.serial.attach(1, *stator);
        sim::stator::RotorData& r = stator->state().rotor;
        r.sensitivity1P = 1.5;
        r.sensitivity1N = 1.25;
        r.ratedTorque1 = 1500.0;
        r.sensitivity2P = 2.5;
        r.sensitivity2N = 2.25;
        r.ratedTorque2 = 3000.0;
        r.serialNo = 4711;
        app = std::make_unique<TorvexApplication>(world.context());
        PickFirstSerialPortAtStart(world.dialogs);
        app->start();
        ASSERT_TRUE(connection().ComOpen);
        stator->log().clear();
    }
    TForm1& form() { return app->Form1(); }
    StatorConnection& connection() { return app->connection(); }
    TFormReadParameter& window() { return app->FormReadParameter(); }
    QString mainText(const char* name) {
        auto* edit = qobject_cast<QLineEdit*>(form().Panels->control(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit ? edit->text() : QString();
    }
    std::vector<std::string> requests() const { return stator->log().requests(); }
    bool requested(const std::string& prefix) const {
        const auto r = requests();
        return std::any_of(r.begin(), r.end(),
                           [&](const std::string& q) { return q.rfind(prefix, 0) == 0; });
    }
};

struct BuildCase {
    const char* name;
    const char* hardware;
    bool range2;
};
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name << " " << c.hardware;
}

class RotorWindowBuilds : public RotorWindowTest,
                          public ::testing::WithParamInterface<BuildCase> {};

TEST_P(RotorWindowBuilds, TheMenuReadsTheRotorIntoItsWindow) {
    connect(GetParam().hardware);
    ASSERT_TRUE(form().ReadParameter1->isEnabled());
    EXPECT_FALSE(window().isVisible());
    form().ReadParameter1->trigger();

    ASSERT_TRUE(window().isVisible());
    EXPECT_EQ(window().windowTitle(), "ReadParameter");
    EXPECT_EQ(window().findChild<QLabel*>("Label1")->text(), "DATA FROM ROTOR");
    EXPECT_EQ(window().RatedTorque1->text(), "1500");
    EXPECT_EQ(window().Sensitivity1P->text(), "1.5000");
    EXPECT_EQ(window().SerialNo->text(), "4711");
    EXPECT_FALSE(window().SerialNo->isEnabled());
    EXPECT_EQ(window().TempMax->text().size(), 8);
    const TFormReadParameter& r = window();
    for (const QWidget* w :
         {static_cast<QWidget*>(r.RatedTorque2), static_cast<QWidget*>(r.Sensitivity2P),
          static_cast<QWidget*>(r.Sensitivity2N), static_cast<QWidget*>(r.Label19),
          static_cast<QWidget*>(r.Label21), static_cast<QWidget*>(r.Label22),
          static_cast<QWidget*>(r.Label23)})
        EXPECT_EQ(w->isVisibleTo(&r), GetParam().range2) << w->objectName().toStdString();
    if (GetParam().range2) {
        EXPECT_EQ(window().RatedTorque2->text(), "3000");
    }

    // The progress window showed the read and is gone; the cursor is back.
    EXPECT_EQ(app->FortschrittAnzeige().windowTitle(), " Read Parameter from Rotor");
    EXPECT_FALSE(app->FortschrittAnzeige().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(world.dialogs.shownOf("message").empty());
    EXPECT_TRUE(connection().Timer_status->enabled());
}

INSTANTIATE_TEST_SUITE_P(Builds, RotorWindowBuilds,
                         ::testing::Values(BuildCase{"single", "1000001", false},
                                           BuildCase{"dual", "1011011", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RotorWindowTest, UnreadableRotorDataGiveTheMessageAndNoWindow) {
    connect();
    stator->faults().rotorUnreadable = true;
    form().ReadParameter1->trigger();

    const auto messages = world.dialogs.shownOf("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "      Cannot read parameter       ");
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(window().RatedTorque1->text(), "RatedTorque1");
    EXPECT_FALSE(requested("$061"));
    EXPECT_FALSE(app->FortschrittAnzeige().isVisible());
}

TEST_F(RotorWindowTest, ASilentRotorGivesNoWindowAndNoMessage) {
    connect();
    stator->faults().rotorSilent = true;
    const int64_t start = world.runtime.nowMs();
    form().ReadParameter1->trigger();

    EXPECT_GE(world.runtime.nowMs() - start, 30000);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(world.dialogs.shownOf("message").empty());
    EXPECT_FALSE(requested("$061"));
    EXPECT_FALSE(app->FortschrittAnzeige().isVisible());
    EXPECT_TRUE(connection().Timer_status->enabled());
    // The hourglass stays until the stator's status comes at last.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    world.runtime.advance(sim::stator::kRotorGiveUpMs);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RotorWindowTest, SaveCopiesIntoTheMainWindowAndSendAllWritesIt) {
    connect();
    stator->parameters().set(103, 1000);
    form().LoadConfigurationOKV1->trigger();
    ASSERT_EQ(mainText("RatedTorque1"), "1000");
    form().ReadParameter1->trigger();
    ASSERT_TRUE(window().isVisible());
    stator->log().clear();

    window().Save->click();
    EXPECT_FALSE(window().isVisible());
    const char* copied[] = {"RatedTorque1",  "Sensitivity1P", "Sensitivity1N", "RatedTorque2",
                            "Sensitivity2P", "Sensitivity2N", "SerialNo"};
    for (const char* name : copied)
        EXPECT_EQ(mainText(name), window().findChild<QLineEdit*>(name)->text()) << name;
    EXPECT_EQ(mainText("RatedTorque1"), "1500");
    EXPECT_TRUE(requested("$074"));
    for (const char* code : {"$101", "$102", "$103", "$104", "$105", "$106"})
        EXPECT_FALSE(requested(code)) << code;

    stator->log().clear();
    form().SendAll1->trigger();
    EXPECT_TRUE(requested("$1031500<CR>"));
    EXPECT_TRUE(requested("$1011.5000<CR>"));
    EXPECT_TRUE(requested("$1021.2500<CR>"));
}

// The parameter edits' pop-up item runs the same read.
TEST_F(RotorWindowTest, ThePopUpItemReadsTheRotorToo) {
    connect();
    form().ReadParameter2->trigger();
    EXPECT_TRUE(requested("$060"));
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().RatedTorque1->text(), "1500");
}

TEST_F(RotorWindowTest, ExitClosesWithoutTouchingTheMainWindow) {
    connect();
    form().ReadParameter1->trigger();
    ASSERT_TRUE(window().isVisible());
    const QString before = mainText("RatedTorque1");
    stator->log().clear();
    window().Exit->click();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(mainText("RatedTorque1"), before);
    EXPECT_FALSE(requested("$074"));
}

}  // namespace
