// Redraw of the CAN plot's worst case: 16 channels holding 100000 points each
// (noise with a one-sample spike every few thousand points) in a plot of a
// typical window size, drawn offscreen by the raster engine.
//
// Counters p50_ms and p95_ms per case (goal for a redraw: p95 <= 16 ms), in
// wall time, and cpu_p50_ms and cpu_p95_ms in the thread's CPU time, which a
// busy machine disturbs less:
// - Replot: a full redraw of the filled plot;
// - Append16: one point on each of the 16 channels (a full plot, so each
//   point also drops the channel's oldest);
// - ReplotWhileArriving: 45 points a channel arrive between two redraws,
//   the time axis scrolls; append_p95_ms is the cost of that batch;
// - Envelope16: the part of a redraw spent in the point store.
// The redraw cases check afterwards that channel 1's colour is on screen.
#include "platform/gui/time_plot.h"

#include <qcustomplot.h>
#include <QApplication>

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kChannels = 16;
constexpr int kPoints = 100000;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
// 100000 points over the CAN window's default five minutes.
constexpr double kSpanSeconds = 300;
constexpr double kStepSeconds = kSpanSeconds / kPoints;
constexpr int kSpikeEvery = 4999;
constexpr int kArrivingBatch = 45;

QApplication& application() {
    static int argc = 1;
    static char name[] = "plot_redraw_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Wall and CPU time of one call, ms.
struct Cost {
    double wall;
    double cpu;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <typename F>
Cost measure(F&& f) {
    const double cpu0 = threadCpuMs();
    const auto wall0 = std::chrono::steady_clock::now();
    f();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    return {wall, threadCpuMs() - cpu0};
}

QColor channelColour(int channel) {
    return QColor::fromHsv((channel * 360 / kChannels) % 360, 255, 200);
}

// A shown plot fed with noise and spikes on a clock of its own.
struct FilledPlot {
    FilledPlot() {
        application();
        std::vector<platform::TimePlot::AxisSetup> axes = {
            {"Torque", "Nm", -100, 200, QColor(0, 135, 132)},
            {"Speed", "rpm", 0, 3000, QColor(79, 36, 84)},
            {"Temperature", "°C", 0, 100, QColor(231, 64, 17)},
        };
        std::vector<platform::TimePlot::ChannelSetup> channels;
        channels.reserve(kChannels);
        for (int c = 0; c < kChannels; ++c)
            channels.push_back({QString("Channel %1").arg(c + 1), QString("Value %1").arg(c + 1),
                                c % 3, channelColour(c), kPoints});
        plot = std::make_unique<platform::TimePlot>(kSpanSeconds, "hh:mm:ss", std::move(axes),
                                                    std::move(channels));
        plot->resize(kWidth, kHeight);
        plot->show();
        for (int i = 0; i < kPoints; ++i) appendRound();
        QApplication::processEvents();
    }

    void appendRound() {
        const auto when =
            start + std::chrono::microseconds(static_cast<long long>(sample * kStepSeconds * 1e6));
        const bool spike = sample % kSpikeEvery == 0;
        for (int c = 0; c < kChannels; ++c) {
            const double base = c % 3 == 1 ? 1500 : 40;
            const double value = spike ? base * 1.9 : base + noise(random);
            plot->addPoint(c, when, value);
        }
        ++sample;
    }

    Cost replot() {
        return measure([this] { plot->plot()->replot(QCustomPlot::rpImmediateRefresh); });
    }

    // Pixels near channel 1's colour on the widget as last drawn (the pen
    // is antialiased, so near rather than equal).
    int channelPixels() const {
        const QImage image = plot->plot()->grab().toImage();
        const QColor wanted = channelColour(0);
        constexpr int kTolerance = 24;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += std::abs(c.red() - wanted.red()) < kTolerance &&
                     std::abs(c.green() - wanted.green()) < kTolerance &&
                     std::abs(c.blue() - wanted.blue()) < kTolerance;
            }
        return n;
    }

    std::unique_ptr<platform::TimePlot> plot;
    std::chrono::system_clock::time_point start = std::chrono::system_clock::now();
    long long sample = 0;
    std::mt19937 random{42};
    std::normal_distribution<double> noise{0.0, 5.0};
};

FilledPlot& filledPlot() {
    static FilledPlot plot;
    return plot;
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto i = static_cast<size_t>(std::lround(p * static_cast<double>(samples.size() - 1)));
    return samples[std::min(i, samples.size() - 1)];
}

void report(benchmark::State& state, const std::vector<Cost>& costs,
            const std::string& prefix = "") {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Cost& c : costs) {
        wall.push_back(c.wall);
        cpu.push_back(c.cpu);
    }
    state.counters[prefix + "p50_ms"] = percentile(wall, 0.50);
    state.counters[prefix + "p95_ms"] = percentile(wall, 0.95);
    state.counters[prefix + "cpu_p50_ms"] = percentile(cpu, 0.50);
    state.counters[prefix + "cpu_p95_ms"] = percentile(cpu, 0.95);
}

void checkDrawn(benchmark::State& state, FilledPlot& fixture) {
    const int pixels = fixture.channelPixels();
    state.counters["channel_px"] = pixels;
    if (pixels == 0) state.SkipWithError("channel 1 is not on screen");
}

void BM_Replot(benchmark::State& state) {
    FilledPlot& fixture = filledPlot();
    std::vector<Cost> costs;
    for (auto _ : state) {
        costs.push_back(fixture.replot());
        state.SetIterationTime(costs.back().wall / 1000);
    }
    report(state, costs);
    checkDrawn(state, fixture);
}
BENCHMARK(BM_Replot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Append16(benchmark::State& state) {
    FilledPlot& fixture = filledPlot();
    std::vector<Cost> costs;
    for (auto _ : state) {
        costs.push_back(measure([&] { fixture.appendRound(); }));
        state.SetIterationTime(costs.back().wall / 1000);
    }
    report(state, costs);
    QApplication::processEvents();
}
BENCHMARK(BM_Append16)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_ReplotWhileArriving(benchmark::State& state) {
    FilledPlot& fixture = filledPlot();
    std::vector<Cost> redraw;
    std::vector<Cost> append;
    for (auto _ : state) {
        append.push_back(measure([&] {
            for (int i = 0; i < kArrivingBatch; ++i) fixture.appendRound();
        }));
        redraw.push_back(fixture.replot());
        state.SetIterationTime(redraw.back().wall / 1000);
    }
    report(state, redraw);
    report(state, append, "append_");
    checkDrawn(state, fixture);
}
BENCHMARK(BM_ReplotWhileArriving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The store's share of a redraw: the envelopes of all 16 channels.
void BM_Envelope16(benchmark::State& state) {
    FilledPlot& fixture = filledPlot();
    const platform::TimePlot& plot = *fixture.plot;
    std::vector<platform::PlotPoint> out;
    std::vector<Cost> costs;
    for (auto _ : state) {
        costs.push_back(measure([&] {
            for (int c = 0; c < kChannels; ++c) {
                plot.series(c).envelope(plot.timeFrom(), plot.timeTo(), kWidth, out);
                benchmark::DoNotOptimize(out.data());
            }
        }));
        state.SetIterationTime(costs.back().wall / 1000);
    }
    report(state, costs);
}
BENCHMARK(BM_Envelope16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
