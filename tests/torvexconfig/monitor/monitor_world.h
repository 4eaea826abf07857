#pragma once

// The monitoring engines' world on virtual time: the parameter world (a
// simulated stator on COM2, the connection, the parameter form) with the
// live state, a host and a graph that record what the user would have seen.
#include "parameters/parameter_world.h"

#include "torvexconfig/monitor/fast_poll.h"
#include "torvexconfig/monitor/monitor_form.h"
#include "torvexconfig/monitor/monitor_host.h"
#include "torvexconfig/monitor/status_monitor.h"
#include "torvexconfig/parameters/read_all.h"

#include <cstdlib>
#include <string>
#include <vector>

struct RecordingMonitorHost : torvex::MonitorHost {
    int loadWindowShown = 0;
    int cursorRestored = 0;
    int progressClosed = 0;
    std::vector<std::vector<std::string>> statusLists;
    std::vector<std::pair<std::string, std::string>> questions;
    bool answer = true;

    void showLoadWindow() override { ++loadWindowShown; }
    void restoreCursor() override { ++cursorRestored; }
    void closeProgressWindow() override { ++progressClosed; }
    void showStatusList(const std::vector<std::string>& lines) override {
        statusLists.push_back(lines);
    }
    bool askYesNo(const std::string& caption, const std::string& text) override {
        questions.emplace_back(caption, text);
        return answer;
    }
};

struct GraphPoint {
    int channel;
    double value;
};

struct RecordingGraph : torvex::GraphSink {
    std::vector<GraphPoint> points;
    void addPoint(int channel, std::chrono::system_clock::time_point, double value) override {
        points.push_back({channel, value});
    }
};

struct MonitorWorld : ParameterWorld {
    torvex::MonitorForm live;
    RecordingMonitorHost monitorHost;
    RecordingGraph graph;
    torvex::ReadAll readAll{connection, form, host, writer};
    torvex::StatusMonitor monitor{connection, form, live, monitorHost, readAll, writer};
    torvex::FastPoll fast{connection, form, live};

    // Connected as after start-up: the parameters read, the rotation at its start.
    explicit MonitorWorld(const std::string& hardware = "1000001", double firmware = 250)
        : ParameterWorld(hardware, firmware) {
        fast.setGraph(&graph);
        readAll.Button1Click();
        connection.Timer_status->stop();
        connection.PollStep = 1;
        stator->log().clear();
    }

    // The codes requested since the last call, in order.
    std::vector<int> takeCodes() {
        std::vector<int> codes;
        for (const std::string& r : requests()) codes.push_back(std::atoi(r.substr(1, 3).c_str()));
        stator->log().clear();
        return codes;
    }

    // n status poll ticks; the codes they requested.
    std::vector<int> statusTicks(int n) {
        stator->log().clear();
        for (int i = 0; i < n; ++i) monitor.Timer_statusTimer();
        connection.Timer_status->stop();
        return takeCodes();
    }

    // Time passes without the status poll: the test ticks it itself.
    void wait(int64_t ms) {
        connection.Timer_status->stop();
        runtime.advance(ms);
    }

    // A request from the test itself, not through the engines.
    void send(const std::string& text) {
        torvex::ParameterLink(connection).request(text);
        connection.Timer_status->stop();
        stator->log().clear();
    }
};
