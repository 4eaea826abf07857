#pragma once

#include <QTimeZone>

#include <string>
#include <vector>

namespace platform {

struct PlotPoint {
    double time;  // seconds since the epoch
    double value;
    bool operator==(const PlotPoint&) const = default;
};

// The latest points of one plot channel in time order, in a ring of fixed
// capacity. Each block of kBlock points keeps where its lowest and highest
// points are, so the envelope of a time range reads single points only at
// the edges of its columns.
class PlotSeries {
public:
    static constexpr int kBlock = 32;

    explicit PlotSeries(int capacity);

    // O(1) for a point no older than the newest. An older one (a clock set
    // back) is put in its place, after the points of equal time; one older
    // than every kept point of a full series is dropped.
    void append(double time, double value);
    void clear();

    int size() const { return size_; }
    int capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    // 0 is the oldest point.
    PlotPoint at(int i) const;
    PlotPoint front() const { return at(0); }
    PlotPoint back() const { return at(size_ - 1); }

    // Index of the first point at or after `time` (lower), after it (upper).
    int lowerBound(double time) const { return lowerBound(time, 0, size_); }
    int upperBound(double time) const;

    // What a plot `columns` pixels wide draws of [from, to]: the points
    // themselves when there are no more of them than columns. Otherwise each
    // column gives its point if it has one, or its lowest and highest value
    // at one key (the time of its first point) so that they draw a vertical
    // stroke, starting at the end nearer the point before; one point
    // when they are equal. In both cases the nearest point outside the range
    // on either side comes along, so the line runs to the edges.
    void envelope(double from, double to, int columns, std::vector<PlotPoint>& out) const;

private:
    // Lowest and highest value of some points, and their slots.
    struct Extremes {
        double low;
        double high;
        int lowSlot;
        int highSlot;
        void take(double v, int s) {
            if (v < low) {
                low = v;
                lowSlot = s;
            }
            if (v > high) {
                high = v;
                highSlot = s;
            }
        }
    };

    // Slot of point i, for i from 0 to size.
    int slot(int i) const {
        const int s = oldest_ + i;
        return s >= storage_ ? s - storage_ : s;
    }
    double timeAt(int i) const { return times_[static_cast<size_t>(slot(i))]; }
    int lowerBound(double time, int lo, int hi) const;
    // lowerBound for an answer close to lo.
    int gallop(double time, int lo, int hi) const;
    // lowerBound(edge) within [lo, hi) for an answer close to guess.
    int columnEnd(double edge, int lo, int hi, int guess) const;
    void insertOlder(double time, double value);
    // Summary of the block that starts at point `first`.
    void summarise(int first);
    Extremes extremes(int first, int last) const;
    // Takes slots [from, to) into e.
    void scan(int from, int to, Extremes& e) const;
    // Appends what one pixel column of points [first, last) draws.
    void column(int first, int last, std::vector<PlotPoint>& out) const;

    int capacity_;
    // Capacity rounded up to whole blocks: slot s is in block s / kBlock.
    int storage_;
    std::vector<double> times_;
    std::vector<double> values_;
    // Per block: its lowest and highest point.
    std::vector<Extremes> blocks_;
    int size_ = 0;
    int oldest_ = 0;  // slot of point 0
};

// One column of a CSV export: a channel's title and its points.
struct CsvChannel {
    std::string title;
    const PlotSeries* series;
};

// The points of [from, to] as CSV text: a header "time" and the titles, then
// one row per millisecond that has points, the time as local date and time
// in `zone` ("2026-12-13 09:10:34.123"), a cell per channel, empty where the
// channel has no point in that millisecond. A channel with two points in one
// millisecond gives a second row. Numbers use "."; rows end with CR LF.
std::string plotCsv(const std::vector<CsvChannel>& channels, double from, double to,
                    const QTimeZone& zone);

}  // namespace platform
