/*
 * Tests PlotSeries, a fixed-capacity ring of time-value points, and plotCsv. Ring tests append
 * points and check that only the newest stay, in time order, even when a point arrives late.
 * Envelope tests compare the series' reduction of a time window to a column count with
 * bruteEnvelope, a point-by-point reference, over wrapped rings, odd windows and late points.
 * Spike tests check that single-sample extremes survive the reduction. CSV tests check rows joined
 * by millisecond, quoting, time zones, locale-independent numbers and titles that look like
 * formulas.
 */
#include "platform/plot_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

// Copies the ring through at(), index 0 first, so whole series compare as plain vectors.
std::vector<PlotPoint> allPoints(const PlotSeries& s) {
    std::vector<PlotPoint> points;
    points.reserve(static_cast<size_t>(s.size()));
    for (int i = 0; i < s.size(); ++i) points.push_back(s.at(i));
    return points;
}

// --- The ring ---------------------------------------------------------------

struct RingCase {
    int capacity;
    int appended;
};

void PrintTo(const RingCase& c, std::ostream* os) {
    *os << "capacity " << c.capacity << ", " << c.appended << " appended";
}

class PlotSeriesRing : public ::testing::TestWithParam<RingCase> {};

TEST_P(PlotSeriesRing, KeepsTheLatestPointsInOrder) {
    const auto [capacity, appended] = GetParam();
    PlotSeries s(capacity);
    for (int i = 0; i < appended; ++i) s.append(i, i * 10.0);
    // For capacity 5 with 6 appended, 5 points are kept and point 0 is n = 1, time 1 and value 10,
    // because the oldest append was dropped.
    const int kept = std::min(capacity, appended);
    ASSERT_EQ(s.size(), kept);
    for (int i = 0; i < kept; ++i) {
        const int n = appended - kept + i;
        ASSERT_EQ(s.at(i), (PlotPoint{double(n), n * 10.0})) << "point " << i;
    }
}

// Counts sit just below, at and just above full (4, 5 and 6 into 5) and wrap several times (357
// into 100), and capacity 1 keeps only the last point.
INSTANTIATE_TEST_SUITE_P(Capacities, PlotSeriesRing,
                         ::testing::Values(RingCase{1, 3}, RingCase{5, 4}, RingCase{5, 5},
                                           RingCase{5, 6}, RingCase{32, 33}, RingCase{33, 100},
                                           RingCase{100, 357}, RingCase{1000, 2500}),
                         [](const auto& info) {
                             return "cap" + std::to_string(info.param.capacity) + "_n" +
                                    std::to_string(info.param.appended);
                         });

TEST(PlotSeries, ClearEmptiesAndStartsAgain) {
    PlotSeries s(4);
    for (int i = 0; i < 7; ++i) s.append(i, i);
    // After clear, an envelope of an empty series is empty, and new appends start from nothing:
    // none of the seven old points return.
    s.clear();
    EXPECT_TRUE(s.empty());
    std::vector<PlotPoint> out;
    s.envelope(0, 10, 5, out);
    EXPECT_TRUE(out.empty());
    s.append(20, 1);
    s.append(21, 2);
    EXPECT_EQ(allPoints(s), (std::vector<PlotPoint>{{20, 1}, {21, 2}}));
}

TEST(PlotSeries, CapacityMustBePositive) {
    EXPECT_THROW(PlotSeries(0), std::invalid_argument);
}

// A clock set back: the late point goes to its place in time.
struct LateCase {
    const char* name;
    int capacity;
    // Times are in append order; kept lists the expected times oldest first.
    std::vector<double> times;
    std::vector<double> kept;
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

class PlotSeriesLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(PlotSeriesLate, PointsStayInTimeOrder) {
    const LateCase& c = GetParam();
    PlotSeries s(c.capacity);
    for (double t : c.times) s.append(t, t * 2);
    std::vector<double> times;
    for (const PlotPoint& p : allPoints(s)) {
        times.push_back(p.time);
        EXPECT_EQ(p.value, p.time * 2) << "a point kept its own value";
    }
    EXPECT_EQ(times, c.kept);
}

// In fullDropsOldest, 3 goes between 2 and 4 and the oldest point, 1, leaves. In
// fullOlderThanAllDropped, 4 is older than every point of a full ring, so it is not kept at all.
// In afterEqualTimes, the late 2 goes after the existing 2s.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotSeriesLate,
    ::testing::Values(LateCase{"middle", 10, {1, 2, 4, 5, 3}, {1, 2, 3, 4, 5}},
                      LateCase{"first", 10, {2, 3, 1}, {1, 2, 3}},
                      LateCase{"afterEqualTimes", 10, {1, 2, 2, 3, 2}, {1, 2, 2, 2, 3}},
                      LateCase{"fullDropsOldest", 3, {1, 2, 4, 3}, {2, 3, 4}},
                      LateCase{"fullOlderThanAllDropped", 3, {5, 6, 7, 4}, {5, 6, 7}},
                      LateCase{"wrapped", 4, {1, 2, 3, 4, 5, 6, 8, 7}, {5, 6, 7, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The envelope -----------------------------------------------------------

// What the envelope must give, worked out point by point.
std::vector<PlotPoint> bruteEnvelope(const std::vector<PlotPoint>& points, double from, double to,
                                     int columns) {
    // The reference keeps the last point before from, every point in [from, to] and the first
    // point after to. If the inside points fit the columns they all pass. Otherwise each column of
    // width (to - from) / columns gives its single point, or its lowest and highest values, both
    // at its first point's time.
    std::vector<PlotPoint> out;
    std::vector<PlotPoint> inside;
    const PlotPoint* before = nullptr;
    const PlotPoint* after = nullptr;
    for (const PlotPoint& p : points) {
        if (p.time < from)
            before = &p;
        else if (p.time <= to)
            inside.push_back(p);
        else if (!after)
            after = &p;
    }
    if (before) out.push_back(*before);
    if (static_cast<int>(inside.size()) <= columns) {
        out.insert(out.end(), inside.begin(), inside.end());
    } else {
        const double width = (to - from) / columns;
        std::vector<std::vector<PlotPoint>> byColumn(static_cast<size_t>(columns));
        for (const PlotPoint& p : inside) {
            // The index steps while the next column's left edge is at or before the point, so a
            // point on an edge joins the right-hand column and a point at to stays in the last
            // one. With from 0, to 10 and 5 columns, time 4 lands in column 2.
            int c = 0;
            while (c + 1 < columns && from + (c + 1) * width <= p.time) ++c;
            byColumn[static_cast<size_t>(c)].push_back(p);
        }
        for (const auto& col : byColumn) {
            if (col.empty()) continue;
            if (col.size() == 1) {
                out.push_back(col[0]);
                continue;
            }
            auto byValue = [](const PlotPoint& a, const PlotPoint& b) { return a.value < b.value; };
            // The first lowest and the first highest.
            const auto lo = std::min_element(col.begin(), col.end(), byValue);
            const auto hi = std::max_element(col.begin(), col.end(), byValue);
            // Both values of a column carry its first point's time, not their own times.
            const double key = col.front().time;
            if (lo->value == hi->value) {
                out.push_back({key, lo->value});
                continue;
            }
            // Without an earlier output, the extreme that comes first in the column goes first
            // (this compares positions). With one, the value nearer the last output goes first:
            // after 0, with lo -1 and hi 5, the low value leads.
            bool lowFirst = lo < hi;
            if (!out.empty())
                lowFirst = std::abs(out.back().value - lo->value) <=
                           std::abs(out.back().value - hi->value);
            out.push_back({key, lowFirst ? lo->value : hi->value});
            out.push_back({key, lowFirst ? hi->value : lo->value});
        }
    }
    if (after) out.push_back(*after);
    return out;
}

struct EnvelopeCase {
    const char* name;
    int capacity;
    int appended;
    double from;  // fractions of the kept points' time range
    double to;
    int columns;
    int lateEvery = 0;  // every so many points one comes late, a clock set back
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) {
    *os << c.name;
}

class PlotSeriesEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(PlotSeriesEnvelope, EqualsThePointByPointResult) {
    const EnvelopeCase& c = GetParam();
    PlotSeries s(c.capacity);
    // Fixed seeds make every run append the same points, so a failure repeats.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 3);
    std::uniform_real_distribution<double> gap(0.0005, 0.0015);
    // Gaps of 0.5 to 1.5 ms stay far above the spacing of doubles near 1.7e9, which is about
    // 2.4e-7.
    double t = 1.7e9;
    for (int i = 0; i < c.appended; ++i) {
        t += gap(random);
        // Steps, plateaus of equal values and noise, so ties and runs occur.
        const double value = (i / 5000) % 3 == 1 ? 5.0 : std::round(noise(random) * 4) / 4;
        // A late point is stamped 20 ms behind the clock and set 40 above the noise, so it lands
        // out of append order and is an extreme in its column.
        const bool late = c.lateEvery > 0 && i % c.lateEvery == 0;
        s.append(late ? t - 0.02 : t, late ? value + 40 : value);
    }
    const std::vector<PlotPoint> points = allPoints(s);
    const double t0 = points.front().time;
    const double span = points.back().time - t0;
    // The window is given as fractions of the kept span, so -0.5 to 1.5 reaches past both ends and
    // leaves no neighbour on either side.
    const double from = t0 + c.from * span;
    const double to = t0 + c.to * span;
    std::vector<PlotPoint> out;
    s.envelope(from, to, c.columns, out);
    EXPECT_EQ(out, bruteEnvelope(points, from, to, c.columns));
    // At most a low and a high per column, plus one neighbour on each side.
    EXPECT_LE(out.size(), static_cast<size_t>(2 * c.columns + 2));
}

// Appending 53333 into 20000 wraps the ring more than twice. dense packs thousands of points into
// 3 columns. sparse shows 2% of the span, about 400 points over 1200 columns, so the points pass
// through unreduced.
INSTANTIATE_TEST_SUITE_P(
    Windows, PlotSeriesEnvelope,
    ::testing::Values(EnvelopeCase{"all", 20000, 20000, 0, 1, 700},
                      EnvelopeCase{"wrappedAll", 20000, 53333, 0, 1, 700},
                      EnvelopeCase{"wrappedMiddle", 20000, 53333, 0.31, 0.77, 523},
                      EnvelopeCase{"beyondBothEnds", 20000, 30000, -0.5, 1.5, 640},
                      EnvelopeCase{"dense", 20000, 20000, 0.1, 0.9, 3},
                      EnvelopeCase{"oneColumn", 5000, 9000, 0, 1, 1},
                      EnvelopeCase{"oddCapacity", 999, 4321, 0.2, 0.95, 97},
                      EnvelopeCase{"sparse", 20000, 20000, 0.5, 0.52, 1200},
                      EnvelopeCase{"latePoints", 20000, 20000, 0, 1, 300, 97},
                      EnvelopeCase{"latePointsWrapped", 5000, 20000, 0.1, 1, 150, 89}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotSeries, EnvelopeOfFewerPointsThanColumnsIsThePoints) {
    PlotSeries s(100);
    for (int i = 0; i < 10; ++i) s.append(i, i * i);
    std::vector<PlotPoint> out;
    s.envelope(0, 9, 100, out);
    EXPECT_EQ(out, allPoints(s));
    // Inside the data: the nearest point on either side comes along.
    s.envelope(2.5, 6, 100, out);
    // Time 2 is the last point before 2.5 and 7 the first after 6. The point at 6 sits inside,
    // because the window includes its end.
    EXPECT_EQ(out, (std::vector<PlotPoint>{{2, 4}, {3, 9}, {4, 16}, {5, 25}, {6, 36}, {7, 49}}));
}

TEST(PlotSeries, EnvelopeOfAnEmptyWindowIsEmpty) {
    PlotSeries s(10);
    s.append(1, 1);
    std::vector<PlotPoint> out{{9, 9}};
    // out starts non-empty, so this also shows that envelope replaces what it held. The point at 1
    // lies before the window, yet it does not come along when nothing is inside.
    s.envelope(5, 5, 100, out);
    EXPECT_TRUE(out.empty());
    // Zero columns gives nothing, even though the point at 1 lies inside the window.
    s.envelope(0, 2, 0, out);
    EXPECT_TRUE(out.empty());
}

// A one-sample spike up and one down among 100000 points of noise: each
// column that holds one shows it, whatever the window and wherever the ring
// has wrapped.
struct SpikeCase {
    const char* name;
    int spikeAt;    // index among the kept points
    double window;  // seconds shown, ending at the newest point
    int columns;
};

void PrintTo(const SpikeCase& c, std::ostream* os) {
    *os << c.name;
}

class PlotSeriesSpike : public ::testing::TestWithParam<SpikeCase> {};

TEST_P(PlotSeriesSpike, ShowsInItsColumn) {
    const SpikeCase& c = GetParam();
    constexpr int kCapacity = 100000;
    constexpr int kAppended = 130017;  // the ring has wrapped
    constexpr double kStep = 0.003;
    PlotSeries s(kCapacity);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1, 1);
    // 130017 appended into 100000 leaves the first 30017 dropped, so up = 30017 + spikeAt and
    // at(spikeAt) is the upward spike. For spikeAt 0 it is the oldest kept point.
    const int up = kAppended - kCapacity + c.spikeAt;
    // The downward spike follows straight after, so both extremes can share one column.
    const int down = up + 1;
    for (int i = 0; i < kAppended; ++i)
        s.append(1000 + i * kStep, i == up ? 50.0 : i == down ? -50.0 : noise(random));

    const double to = s.back().time;
    const double from = to - c.window;
    std::vector<PlotPoint> out;
    s.envelope(from, to, c.columns, out);
    const double spikeTime = s.at(c.spikeAt).time;
    const double width = (to - from) / c.columns;
    for (double value : {50.0, -50.0}) {
        const auto it = std::find_if(out.begin(), out.end(),
                                     [&](const PlotPoint& p) { return p.value == value; });
        ASSERT_NE(it, out.end()) << value << " is missing";
        // A reported extreme carries its column's first time, up to one width before the upward
        // spike. The downward spike is one step later still, hence width plus kStep.
        EXPECT_NEAR(it->time, spikeTime, width + kStep) << value << " is out of its column";
    }
}

// The kept data spans 300 s (100000 × 0.003). Cases put the spike at the oldest point, at the
// second-to-last, at indexes 64 and 31, in a window far longer than the data, and in a 5 s window
// that still holds it, since index 99000 is 3 s before the newest point.
INSTANTIATE_TEST_SUITE_P(Zooms, PlotSeriesSpike,
                         ::testing::Values(SpikeCase{"allAtScreenWidth", 50000, 300, 1200},
                                           SpikeCase{"firstPoint", 0, 300, 1200},
                                           SpikeCase{"lastBlockEdge", 99998, 300, 1200},
                                           SpikeCase{"blockStart", 64, 300, 1200},
                                           SpikeCase{"narrowPlot", 31, 300, 37},
                                           SpikeCase{"windowLongerThanData", 70000, 86400, 1200},
                                           SpikeCase{"zoomedIn", 99000, 5, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- CSV --------------------------------------------------------------------

TEST(PlotCsv, JoinsChannelsByMillisecond) {
    PlotSeries a(10);
    PlotSeries b(10);
    const double t0 = 1765618234.0;  // 2025-12-13 09:30:34 UTC
    a.append(t0 - 1, 99);            // before the window
    // Times are cut to milliseconds. a's point at 0.0101 and b's at 0.0102 share one row, and a's
    // second point in that millisecond opens a new row with b's cell empty.
    a.append(t0 + 0.0101, 1.5);
    a.append(t0 + 0.0104, 2);      // same millisecond, same channel: a second row
    b.append(t0 + 0.0102, -0.25);  // same millisecond as a's first
    b.append(t0 + 1.5, 1e-7);
    // The point at exactly t0 + 2 is included, while those at t0 - 1 and t0 + 2.001 lie outside
    // and give no rows.
    a.append(t0 + 2, 3);      // the window's end is in it
    b.append(t0 + 2.001, 4);  // after the window
    // The title holding a comma and quotes is quoted with its inner quotes doubled, and every line
    // ends in CRLF.
    const std::string csv =
        plotCsv({{"Torque 1", &a}, {"Speed, \"A\"", &b}}, t0, t0 + 2, QTimeZone::utc());
    EXPECT_EQ(csv,
              "time,Torque 1,\"Speed, \"\"A\"\"\"\r\n"
              "2025-12-13 09:30:34.010,1.5,-0.25\r\n"
              "2025-12-13 09:30:34.010,2,\r\n"
              "2025-12-13 09:30:35.500,,1e-07\r\n"
              "2025-12-13 09:30:36.000,3,\r\n");
}

TEST(PlotCsv, TimesInTheGivenZoneAndNumbersWithPointsInAnyLocale) {
    PlotSeries a(4);
    a.append(1765618234.25, 1234.5);
    // The query's string may be overwritten by the next setlocale call, so it is copied before the
    // locale changes.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    // Where a German locale is installed, it would bring a decimal comma.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // QTimeZone(3600) is one hour east of UTC, so the stamp reads 10:30 where the UTC test reads
    // 09:30.
    const std::string csv = plotCsv({{"T", &a}}, 0, 2e9, QTimeZone(3600));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(csv, "time,T\r\n2025-12-13 10:30:34.250,1234.5\r\n");
}

TEST(PlotCsv, TitlesThatLookLikeFormulasStayText) {
    PlotSeries a(1);
    // The series is empty, so only the header comes out. Titles starting with '=', '-' or '@' get
    // a leading apostrophe, and "plain" does not.
    const std::string csv =
        plotCsv({{"=1+2", &a}, {"-Nm", &a}, {"@x", &a}, {"plain", &a}}, 0, 1, QTimeZone::utc());
    EXPECT_EQ(csv, "time,'=1+2,'-Nm,'@x,plain\r\n");
}

}  // namespace
}  // namespace platform
