#pragma once

#include <QTimeZone>

#include <cstdint>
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
    // themselves when there are no more of them than columns; otherwise, for
    // each column, its lowest and highest point in the order they came (one
    // when they are the same). In both cases the nearest point outside the
    // range on either side comes along, so the line runs to the edges.
    void envelope(double from, double to, int columns, std::vector<PlotPoint>& out) const;

private:
    int slotOf(int64_t absolute) const { return static_cast<int>(absolute % storage_); }
    int slotAt(int i) const;
    int lowerBound(double time, int lo, int hi) const;
    void write(int64_t absolute, double time, double value);
    void insertOlder(double time, double value);
    void summarise(int64_t block);
    // Appends the lowest and highest of points [first, last) to out.
    void extremes(int first, int last, std::vector<PlotPoint>& out) const;

    int capacity_;
    int storage_;  // capacity rounded up to whole blocks
    std::vector<double> times_;
    std::vector<double> values_;
    // Per block: slots of its lowest and highest point.
    std::vector<int> blockMin_;
    std::vector<int> blockMax_;
    int size_ = 0;
    int64_t next_ = 0;  // running number of the next point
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
