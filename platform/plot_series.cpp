#include "plot_series.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {
constexpr int kPointsPerLine = 64 / sizeof(double);
}  // namespace

PlotSeries::PlotSeries(int capacity)
    : capacity_(capacity),
      storage_((capacity + kBlock - 1) / kBlock * kBlock),
      times_(static_cast<size_t>(storage_)),
      values_(static_cast<size_t>(storage_)),
      blocks_(static_cast<size_t>(storage_ / kBlock)) {
    if (capacity < 1) throw std::invalid_argument("plot series capacity must be positive");
}

PlotPoint PlotSeries::at(int i) const {
    const auto s = static_cast<size_t>(slot(i));
    return {times_[s], values_[s]};
}

void PlotSeries::clear() {
    size_ = 0;
    oldest_ = 0;
}

void PlotSeries::append(double time, double value) {
    if (size_ > 0 && time < back().time) {
        insertOlder(time, value);
        return;
    }
    const int s = slot(size_);
    times_[static_cast<size_t>(s)] = time;
    values_[static_cast<size_t>(s)] = value;
    // Slots fill in order, so the first slot of a block starts its summary
    // afresh and the rest of the block follows it.
    Extremes& block = blocks_[static_cast<size_t>(s / kBlock)];
    if (s % kBlock == 0)
        block = {value, value, s, s};
    else
        block.take(value, s);
    if (size_ < capacity_)
        ++size_;
    else
        oldest_ = oldest_ + 1 == storage_ ? 0 : oldest_ + 1;
}

void PlotSeries::insertOlder(double time, double value) {
    int p = upperBound(time);
    if (p == 0 && size_ == capacity_) return;
    // Make room at the end, then move the later points up by one.
    const bool dropsOldest = size_ == capacity_;
    const PlotPoint last = back();
    append(last.time, last.value);
    if (dropsOldest) --p;
    for (int i = size_ - 1; i > p; --i) {
        const auto to = static_cast<size_t>(slot(i));
        const auto from = static_cast<size_t>(slot(i - 1));
        times_[to] = times_[from];
        values_[to] = values_[from];
    }
    const auto s = static_cast<size_t>(slot(p));
    times_[s] = time;
    values_[s] = value;
    // The block of the oldest points may have lost its start: no summary is
    // read for it, so none is made.
    int first = p - slot(p) % kBlock;
    if (first < 0) first += kBlock;
    for (int i = first; i < size_; i += kBlock) summarise(i);
}

void PlotSeries::summarise(int first) {
    const int s0 = slot(first);
    Extremes& block = blocks_[static_cast<size_t>(s0 / kBlock)];
    block = {values_[static_cast<size_t>(s0)], values_[static_cast<size_t>(s0)], s0, s0};
    const int end = std::min(first + kBlock, size_);
    for (int i = first + 1; i < end; ++i) {
        const int s = slot(i);
        block.take(values_[static_cast<size_t>(s)], s);
    }
}

int PlotSeries::lowerBound(double time, int lo, int hi) const {
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int PlotSeries::upperBound(double time) const {
    int lo = 0;
    int hi = size_;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) <= time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int PlotSeries::gallop(double time, int lo, int hi) const {
    int step = 1;
    int probe = lo;
    while (probe < hi && timeAt(probe) < time) {
        lo = probe + 1;
        probe = lo + step;
        step *= 2;
    }
    return lowerBound(time, lo, std::min(probe, hi));
}

int PlotSeries::columnEnd(double edge, int lo, int hi, int guess) const {
    guess = std::clamp(guess, lo, hi);
    if (guess < hi && timeAt(guess) < edge) return gallop(edge, guess + 1, hi);
    // The end is at guess or before it: gallop back.
    int step = 1;
    int right = guess;
    int probe = guess - 1;
    while (probe >= lo && timeAt(probe) >= edge) {
        right = probe;
        probe -= step;
        step *= 2;
    }
    return lowerBound(edge, std::max(probe + 1, lo), right);
}

void PlotSeries::scan(int from, int to, Extremes& e) const {
    // Locals and selects rather than branches: noise makes them unpredictable.
    double low = e.low;
    double high = e.high;
    int lowSlot = e.lowSlot;
    int highSlot = e.highSlot;
    for (int s = from; s < to; ++s) {
        const double v = values_[static_cast<size_t>(s)];
        lowSlot = v < low ? s : lowSlot;
        low = v < low ? v : low;
        highSlot = v > high ? s : highSlot;
        high = v > high ? v : high;
    }
    e = {low, high, lowSlot, highSlot};
}

PlotSeries::Extremes PlotSeries::extremes(int first, int last) const {
    // Strict comparisons in the order the points came: on a tie the earlier
    // point stays.
    const int s0 = slot(first);
    Extremes e{values_[static_cast<size_t>(s0)], values_[static_cast<size_t>(s0)], s0, s0};
    for (int i = first + 1; i < last;) {
        // Slots [a, b) follow each other in the ring.
        const int a = slot(i);
        const int b = a + std::min(last - i, storage_ - a);
        i += b - a;
        const int blocksFrom = (a + kBlock - 1) / kBlock * kBlock;
        const int blocksTo = b / kBlock * kBlock;
        if (blocksFrom >= blocksTo) {
            scan(a, b, e);
            continue;
        }
        scan(a, blocksFrom, e);
        for (int s = blocksFrom; s < blocksTo; s += kBlock) {
            const Extremes& block = blocks_[static_cast<size_t>(s / kBlock)];
            if (block.low < e.low) {
                e.low = block.low;
                e.lowSlot = block.lowSlot;
            }
            if (block.high > e.high) {
                e.high = block.high;
                e.highSlot = block.highSlot;
            }
        }
        scan(blocksTo, b, e);
    }
    return e;
}

void PlotSeries::column(int first, int last, std::vector<PlotPoint>& out) const {
    if (last - first == 1) {
        out.push_back(at(first));
        return;
    }
    const Extremes e = extremes(first, last);
    const int lo = e.lowSlot;
    const int hi = e.highSlot;
    const double key = timeAt(first);
    const double low = e.low;
    const double high = e.high;
    if (low == high) {
        out.push_back({key, low});
        return;
    }
    // Both at one key, a vertical stroke; it starts at the end nearer the
    // line so far, so the line does not run the column's height twice.
    auto age = [&](int s) { return s >= oldest_ ? s - oldest_ : s + storage_ - oldest_; };
    bool lowFirst = age(lo) < age(hi);
    if (!out.empty())
        lowFirst = std::abs(out.back().value - low) <= std::abs(out.back().value - high);
    out.push_back({key, lowFirst ? low : high});
    out.push_back({key, lowFirst ? high : low});
}

void PlotSeries::envelope(double from, double to, int columns, std::vector<PlotPoint>& out) const {
    out.clear();
    if (size_ == 0 || columns < 1 || !(to > from)) return;
    const int first = lowerBound(from);
    const int last = upperBound(to);
    if (first > 0) out.push_back(at(first - 1));
    if (last - first <= columns) {
        for (int i = first; i < last; ++i) out.push_back(at(i));
    } else {
        const double width = (to - from) / columns;
        // Points come at a steady rate more often than not: the next column
        // likely holds as many as the last.
        int perColumn = (last - first) / columns;
        int i = first;
        for (int c = 1; c <= columns && i < last; ++c) {
            // The columns ahead are far apart in memory for the prefetcher.
            if (const int ahead = i + 2 * perColumn; ahead < last) {
                const auto s = static_cast<size_t>(slot(ahead));
                __builtin_prefetch(&times_[s]);
                const int n = std::min(perColumn, storage_ - static_cast<int>(s));
                for (int k = 0; k < n; k += kPointsPerLine) __builtin_prefetch(&values_[s + k]);
                __builtin_prefetch(&blocks_[s / kBlock]);
            }
            const int j = c == columns ? last : columnEnd(from + c * width, i, last, i + perColumn);
            if (j > i) {
                column(i, j, out);
                perColumn = j - i;
            }
            i = j;
        }
    }
    if (last < size_) out.push_back(at(last));
}

namespace {

std::string numberText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Quoted when it holds a separator or a quote; a leading formula character
// gets an apostrophe so a spreadsheet shows the title instead of running it.
std::string cellText(const std::string& text) {
    std::string cell = text;
    if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string::npos)
        cell.insert(cell.begin(), '\'');
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string timeText(int64_t ms, const QTimeZone& zone) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms, zone);
    return QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

}  // namespace

std::string plotCsv(const std::vector<CsvChannel>& channels, double from, double to,
                    const QTimeZone& zone) {
    std::string csv = "time";
    for (const CsvChannel& c : channels) csv += ',' + cellText(c.title);
    csv += "\r\n";

    const size_t n = channels.size();
    std::vector<int> next(n);
    std::vector<int> end(n);
    for (size_t c = 0; c < n; ++c) {
        next[c] = channels[c].series->lowerBound(from);
        end[c] = channels[c].series->upperBound(to);
    }
    std::vector<std::optional<double>> cells(n);
    std::optional<int64_t> rowMs;
    auto flush = [&] {
        if (!rowMs) return;
        csv += timeText(*rowMs, zone);
        for (auto& cell : cells) {
            csv += ',';
            if (cell) csv += numberText(*cell);
            cell.reset();
        }
        csv += "\r\n";
    };
    for (;;) {
        // The oldest point not yet written; on equal times the lower channel.
        std::optional<size_t> pick;
        double pickTime = 0;
        for (size_t c = 0; c < n; ++c) {
            if (next[c] >= end[c]) continue;
            const double t = channels[c].series->at(next[c]).time;
            if (!pick || t < pickTime) {
                pick = c;
                pickTime = t;
            }
        }
        if (!pick) break;
        const PlotPoint p = channels[*pick].series->at(next[*pick]++);
        const auto ms = static_cast<int64_t>(std::llround(p.time * 1000));
        if (!rowMs || *rowMs != ms || cells[*pick]) {
            flush();
            rowMs = ms;
        }
        cells[*pick] = p.value;
    }
    flush();
    return csv;
}

}  // namespace platform
