// The rotor read on the simulated stator, with the status poll running as
// it does in the program. No widgets.
#include "monitor/monitor_world.h"

#include "torvexconfig/parameters/rotor_read.h"

#include "platform/text_format.h"
#include "sim/stator/state.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace torvex;

namespace {

struct RecordingRotorHost : RotorHost {
    std::vector<bool> busy;
    std::vector<std::string> progress;
    int progressClosed = 0;
    std::vector<std::string> messages;
    int windowShown = 0;
    std::function<void()> duringProgress;

    void setBusy(bool on) override { busy.push_back(on); }
    void showProgressWindow(const std::string& caption) override {
        progress.push_back(caption);
        if (auto once = std::exchange(duringProgress, nullptr)) once();
    }
    void closeProgressWindow() override { ++progressClosed; }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showRotorWindow() override { ++windowShown; }
};

struct RotorWorld : MonitorWorld {
    RotorForm rotor;
    RecordingRotorHost rotorHost;
    RotorRead read{connection, form, rotor, live.Status1, rotorHost};

    // The poll runs as after start-up.
    RotorWorld() { connection.Timer_status->start(); }

    // The requests other than the status rotation's, as codes.
    std::vector<int> ownCodes() {
        std::vector<int> codes;
        for (const int code : takeCodes())
            if (code != StatusMonitor::kStatusCode && code > 6) codes.push_back(code);
        return codes;
    }
    static bool readsRotorData(const std::vector<int>& codes) {
        return std::any_of(codes.begin(), codes.end(), [](int c) { return c >= 61 && c <= 73; });
    }
};

const std::vector<int> kTransferThenFields = {53, 60, 61, 62, 63, 64, 65,
                                              66, 68, 69, 70, 71, 72, 73};

TEST(RotorRead, FieldsAreReadInOrderInTheirForms) {
    RotorWorld w;
    sim::stator::RotorData& r = w.stator->state().rotor;
    r.sensitivity1P = 1.23456;
    r.sensitivity1N = -1.2;
    r.ratedTorque1 = 1500.0;
    r.sensitivity2P = 20;
    r.sensitivity2N = 0.00004;
    r.ratedTorque2 = 12.5;
    r.serialNo = 4711;
    const int64_t start = w.runtime.nowMs();
    w.read.ReadParameter1Click();

    EXPECT_EQ(w.ownCodes(), kTransferThenFields);
    const std::pair<const TextControl*, const char*> shown[] = {
        {&w.rotor.Sensitivity1P, "1.2346"}, {&w.rotor.Sensitivity1N, "-1.2000"},
        {&w.rotor.RatedTorque1, "1500"},    {&w.rotor.Sensitivity2P, "20.0000"},
        {&w.rotor.Sensitivity2N, "0.0000"}, {&w.rotor.RatedTorque2, "12.5"},
        {&w.rotor.SerialNo, "4711"},
    };
    for (const auto& [field, text] : shown) EXPECT_EQ(field->text(), text);
    // Temperatures: whole degrees right-aligned in eight characters.
    const std::pair<const TextControl*, double> temperatures[] = {
        {&w.rotor.TempMax, r.tempMax},       {&w.rotor.TempElektronik, r.tempElectronics},
        {&w.rotor.TempMitte, r.tempMiddle},  {&w.rotor.TempAbtrieb, r.tempOutput},
        {&w.rotor.TempAntrieb, r.tempDrive},
    };
    for (const auto& [field, degrees] : temperatures) {
        const std::string& text = field->text();
        EXPECT_EQ(text, platform::formatFixed(std::round(degrees * 10) / 10, 0, 8)) << degrees;
        EXPECT_EQ(text.size(), 8u);
        EXPECT_EQ(text.find('.'), std::string::npos) << text;
    }

    EXPECT_FALSE(w.connection.ResponseError);
    EXPECT_EQ(w.rotorHost.windowShown, 1);
    EXPECT_EQ(w.rotorHost.progress, std::vector<std::string>{" Read Parameter from Rotor"});
    EXPECT_EQ(w.rotorHost.progressClosed, 1);
    EXPECT_EQ(w.rotorHost.busy, std::vector<bool>{true});
    EXPECT_GT(w.monitorHost.cursorRestored, 0);  // by the status monitor
    EXPECT_TRUE(w.rotorHost.messages.empty());
    // The stator's transfer took its time, well inside the wait.
    EXPECT_GE(w.runtime.nowMs() - start, sim::stator::kRotorTransferMs);
    EXPECT_LT(w.runtime.nowMs() - start, 10000);
    EXPECT_TRUE(w.connection.Timer_status->enabled());
    EXPECT_FALSE(w.connection.TimerMessen->enabled());
}

// With the graph open the live-value poll comes back instead.
TEST(RotorRead, TheGraphsPollComesBackAfter) {
    RotorWorld w;
    w.connection.Display1 = true;
    w.connection.TimerMessen->start();
    w.read.ReadParameter1Click();
    EXPECT_TRUE(w.connection.TimerMessen->enabled());
}

struct UnreadableCase {
    const char* name;
    bool rotorPresent;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class RotorUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(RotorUnreadable, SaysSoAndReadsNothing) {
    RotorWorld w;
    if (GetParam().rotorPresent)
        w.stator->faults().rotorUnreadable = true;
    else
        w.stator->state().rotorPresent = false;
    w.read.ReadParameter1Click();

    EXPECT_EQ(w.rotorHost.messages, std::vector<std::string>{"      Cannot read parameter       "});
    EXPECT_TRUE(w.connection.ResponseError);
    EXPECT_FALSE(RotorWorld::readsRotorData(w.ownCodes()));
    EXPECT_EQ(w.rotor.RatedTorque1.text(), "RatedTorque1");
    EXPECT_EQ(w.rotorHost.windowShown, 0);
    EXPECT_EQ(w.rotorHost.progressClosed, 1);
    EXPECT_TRUE(w.connection.Timer_status->enabled());
}

INSTANTIATE_TEST_SUITE_P(Rotors, RotorUnreadable,
                         ::testing::Values(UnreadableCase{"unreadable", true},
                                           UnreadableCase{"absent", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RotorRead, ASilentRotorEndsTheWaitAfterThirtySecondsQuietly) {
    RotorWorld w;
    w.stator->faults().rotorSilent = true;
    // A word from before the transfer says nothing about it.
    w.live.Status1.setText("     16384");
    const int64_t start = w.runtime.nowMs();
    w.read.ReadParameter1Click();

    const int64_t waited = w.runtime.nowMs() - start;
    EXPECT_GE(waited, 30000);
    EXPECT_LT(waited, 31000);
    EXPECT_TRUE(w.connection.ResponseError);
    EXPECT_TRUE(w.rotorHost.messages.empty());
    EXPECT_EQ(w.rotorHost.windowShown, 0);
    EXPECT_EQ(w.rotorHost.progressClosed, 1);
    EXPECT_FALSE(RotorWorld::readsRotorData(w.ownCodes()));
    EXPECT_TRUE(w.connection.Timer_status->enabled());
    // The hourglass stays until the stator's status comes at last.
    EXPECT_EQ(w.monitorHost.cursorRestored, 0);
    w.runtime.advance(sim::stator::kRotorGiveUpMs);
    EXPECT_GT(w.monitorHost.cursorRestored, 0);
}

TEST(RotorRead, AMismatchingEchoKeepsThatFieldAndTheRest) {
    RotorWorld w;
    sim::stator::RotorData& r = w.stator->state().rotor;
    r.ratedTorque1 = 100;
    r.sensitivity2P = 2;
    r.ratedTorque2 = 200;
    r.serialNo = 1;
    w.read.ReadParameter1Click();
    ASSERT_EQ(w.rotorHost.windowShown, 1);
    const std::string temperatureBefore = w.rotor.TempAntrieb.text();

    r.sensitivity1P = 3;
    r.ratedTorque1 = 300;
    r.sensitivity2P = 4;
    r.ratedTorque2 = 400;
    r.serialNo = 2;
    // From 064 on the replies break off after "&06": the echo reads 6.
    w.rotor.RatedTorque1.onChanged = [&] { w.stator->faults().truncateAfter = 3; };
    w.takeCodes();
    w.read.ReadParameter1Click();

    EXPECT_EQ(w.ownCodes(), std::vector<int>({53, 60, 61, 62, 63, 64}));
    EXPECT_EQ(w.rotor.Sensitivity1P.text(), "3.0000");
    EXPECT_EQ(w.rotor.RatedTorque1.text(), "300");
    EXPECT_EQ(w.rotor.Sensitivity2P.text(), "2.0000");
    EXPECT_EQ(w.rotor.RatedTorque2.text(), "200");
    EXPECT_EQ(w.rotor.SerialNo.text(), "1");
    EXPECT_EQ(w.rotor.TempAntrieb.text(), temperatureBefore);
    EXPECT_TRUE(w.connection.ResponseError);
    EXPECT_EQ(w.rotorHost.windowShown, 1);
    EXPECT_TRUE(w.rotorHost.messages.empty());
}

// The wait keeps the window alive: a second click meanwhile starts nothing.
TEST(RotorRead, AClickDuringTheWaitIsIgnored) {
    RotorWorld w;
    w.rotorHost.duringProgress = [&] { w.read.ReadParameter1Click(); };
    w.read.ReadParameter1Click();
    EXPECT_EQ(w.ownCodes(), kTransferThenFields);
    EXPECT_EQ(w.rotorHost.windowShown, 1);
}

// No link, no status to wait for: the read ends at once.
TEST(RotorRead, WithoutALinkItEndsAtOnce) {
    RotorWorld w;
    ASSERT_TRUE(w.connection.closePort());
    const int64_t start = w.runtime.nowMs();
    w.read.ReadParameter1Click();
    EXPECT_LT(w.runtime.nowMs() - start, 100);
    EXPECT_TRUE(w.connection.ResponseError);
    EXPECT_EQ(w.rotorHost.windowShown, 0);
    EXPECT_TRUE(w.rotorHost.messages.empty());
    // No status poll will give the cursor back.
    EXPECT_EQ(w.rotorHost.busy, std::vector<bool>({true, false}));
}

TEST(RotorRead, SaveCopiesTheReportAndLetsTheStatorTakeItOver) {
    RotorWorld w;
    sim::stator::RotorData& r = w.stator->state().rotor;
    r.sensitivity1P = 1.5;
    r.ratedTorque1 = 1500;
    r.serialNo = 4711;
    w.read.ReadParameter1Click();
    w.takeCodes();
    w.read.SaveClick();

    const std::pair<const TextControl*, const TextControl*> copied[] = {
        {&w.form.RatedTorque1, &w.rotor.RatedTorque1},
        {&w.form.Sensitivity1P, &w.rotor.Sensitivity1P},
        {&w.form.Sensitivity1N, &w.rotor.Sensitivity1N},
        {&w.form.RatedTorque2, &w.rotor.RatedTorque2},
        {&w.form.Sensitivity2P, &w.rotor.Sensitivity2P},
        {&w.form.Sensitivity2N, &w.rotor.Sensitivity2N},
        {&w.form.SerialNo, &w.rotor.SerialNo},
    };
    for (const auto& [main, rotor] : copied) EXPECT_EQ(main->text(), rotor->text());
    EXPECT_EQ(w.form.RatedTorque1.text(), "1500");
    EXPECT_EQ(w.form.SerialNo.text(), "4711");
    EXPECT_EQ(w.ownCodes(), std::vector<int>{74});
    EXPECT_EQ(w.stator->parameters().value(103), 1500);  // the stator took it over
    EXPECT_TRUE(w.connection.Timer_status->enabled());
}

}  // namespace
