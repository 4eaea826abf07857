#pragma once

#include "can_graph.h"
#include "can_setup_form.h"

#include "torvexconfig/link/app_context.h"
#include "torvexconfig/link/named_controls.h"

#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QPushButton;

namespace platform {
class TimePlot;
}

namespace torvex {

class TextControl;

// "CAN Graph": the sixteen CAN channels of "CAN setup" against the time of
// day, the axis limits, recording to ".ltt" with its countdown clock, and the
// status line with data rate, frames lost and bus load. Stays on top.
// Showing it opens the CAN adapter, closing it closes the adapter (and ends
// a recording).
class TForm_CANDATA : public QMainWindow, public CanGraphTarget, private CanGraphHost {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "CAN Graph";
    static constexpr const char* kHelpTopic = "362";  // F1
    static constexpr int kPointsPerChannel = 100000;
    static constexpr const char* kTimeFormat = "hh:mm:ss";

    // setup: the live rows of "CAN setup", read on every reading tick;
    // receiveIdentifier: the main window's "Receive Identifier" (Torque=0).
    TForm_CANDATA(const AppContext& context, CanSetupForm& setup,
                  const TextControl& receiveIdentifier, QWidget* parent = nullptr);
    ~TForm_CANDATA() override;

    // CanGraphTarget: what "CAN setup" gives the plot at start and on Apply.
    void applyPlotChannel(int channel, const CanPlotChannel& setup) override;
    void applyGraphSettings(const CanGraphSettings& settings) override;

    CanGraph& engine() { return engine_; }

    // "Option": shows "CAN setup" modally (wired by the program).
    std::function<void()> onOption;

    platform::TimePlot* iPlot2 = nullptr;
    // Temperature max/min, speed max/min, torque max/min.
    std::array<QLineEdit*, 6> iEdit{};
    QLCDNumber* iSevenSegmentClock1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Start Graph"
    QPushButton* Button2 = nullptr;  // "Stop Graph"
    QPushButton* Button3 = nullptr;  // "Record"
    QLabel* StatusLine = nullptr;
    std::array<QAction*, kCanTimeWindows.size()> timeWindowItems{};
    QAction* Zoomtofit1 = nullptr;
    QAction* ClearAll1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* ExportPng1 = nullptr;
    QAction* ExportCsv1 = nullptr;
    QAction* Option1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* orque01 = nullptr;

    std::vector<NamedControl> namedControls() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // CanGraphHost.
    void addPoint(int channel, platform::Runtime::WallClock when, double value) override;
    void clearPlot() override;
    void setTimeSpan(double days) override;
    void fitTimeAxis() override;
    void setAxisMinimum(CanAxis axis, double minimum) override;
    void setAxisSpan(CanAxis axis, double span) override;
    void setRecordCaption(const std::string& caption) override;
    void showClock(const CanClock& clock) override;
    void showStatus(const CanGraphStatus& status) override;

    void buildMenu();
    QWidget* buildLimits();
    void limitsEdited(CanAxis axis);
    void exportPng();
    void exportCsv();

    platform::Dialogs& dialogs_;
    std::string helpPath_;
    CanGraph engine_;
    int clockHours_ = 0, clockMinutes_ = 0, clockSeconds_ = 0;
};

}  // namespace torvex
