#include "plot_series.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace platform {

PlotSeries::PlotSeries(int capacity)
    : capacity_(capacity),
      storage_((capacity + kBlock - 1) / kBlock * kBlock),
      times_(static_cast<size_t>(storage_)),
      values_(static_cast<size_t>(storage_)),
      blockMin_(static_cast<size_t>(storage_ / kBlock)),
      blockMax_(static_cast<size_t>(storage_ / kBlock)) {
    if (capacity < 1) throw std::invalid_argument("plot series capacity must be positive");
}

int PlotSeries::slotAt(int i) const {
    return slotOf(next_ - size_ + i);
}

PlotPoint PlotSeries::at(int i) const {
    const auto s = static_cast<size_t>(slotAt(i));
    return {times_[s], values_[s]};
}

void PlotSeries::clear() {
    size_ = 0;
    next_ = 0;
}

void PlotSeries::write(int64_t absolute, double time, double value) {
    const int s = slotOf(absolute);
    times_[static_cast<size_t>(s)] = time;
    values_[static_cast<size_t>(s)] = value;
    const auto b = static_cast<size_t>(s / kBlock);
    if (absolute % kBlock == 0) {
        blockMin_[b] = blockMax_[b] = s;
        return;
    }
    if (value < values_[static_cast<size_t>(blockMin_[b])]) blockMin_[b] = s;
    if (value > values_[static_cast<size_t>(blockMax_[b])]) blockMax_[b] = s;
}

void PlotSeries::append(double time, double value) {
    if (size_ > 0 && time < back().time) {
        insertOlder(time, value);
        return;
    }
    write(next_++, time, value);
    if (size_ < capacity_) ++size_;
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
        const auto to = static_cast<size_t>(slotAt(i));
        const auto from = static_cast<size_t>(slotAt(i - 1));
        times_[to] = times_[from];
        values_[to] = values_[from];
    }
    const auto s = static_cast<size_t>(slotAt(p));
    times_[s] = time;
    values_[s] = value;
    const int64_t oldest = next_ - size_;
    for (int64_t block = (oldest + p) / kBlock; block * kBlock < next_; ++block)
        if (block * kBlock >= oldest) summarise(block);
}

void PlotSeries::summarise(int64_t block) {
    const int64_t first = block * kBlock;
    const int64_t end = std::min(first + kBlock, next_);
    const int s0 = slotOf(first);
    const auto b = static_cast<size_t>(s0 / kBlock);
    blockMin_[b] = blockMax_[b] = s0;
    for (int64_t a = first + 1; a < end; ++a) {
        const int s = slotOf(a);
        if (values_[static_cast<size_t>(s)] < values_[static_cast<size_t>(blockMin_[b])])
            blockMin_[b] = s;
        if (values_[static_cast<size_t>(s)] > values_[static_cast<size_t>(blockMax_[b])])
            blockMax_[b] = s;
    }
}

int PlotSeries::lowerBound(double time, int lo, int hi) const {
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (times_[static_cast<size_t>(slotAt(mid))] < time)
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
        if (times_[static_cast<size_t>(slotAt(mid))] <= time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void PlotSeries::extremes(int first, int last, std::vector<PlotPoint>& out) const {
    int lo = slotAt(first);
    int hi = lo;
    auto take = [&](int minSlot, int maxSlot) {
        // Strict comparisons: on a tie the earlier point stays.
        if (values_[static_cast<size_t>(minSlot)] < values_[static_cast<size_t>(lo)]) lo = minSlot;
        if (values_[static_cast<size_t>(maxSlot)] > values_[static_cast<size_t>(hi)]) hi = maxSlot;
    };
    const int64_t end = next_ - size_ + last;
    int64_t a = next_ - size_ + first + 1;
    while (a < end) {
        if (a % kBlock == 0 && (a + kBlock <= end || end == next_)) {
            const auto b = static_cast<size_t>(slotOf(a) / kBlock);
            take(blockMin_[b], blockMax_[b]);
            a += kBlock;
        } else {
            const int s = slotOf(a);
            take(s, s);
            ++a;
        }
    }
    // The order they came in: the older of the two slots first.
    const int64_t oldest = next_ - size_;
    auto age = [&](int slot) {
        const int64_t base = oldest % storage_;
        return slot >= base ? slot - base : slot + storage_ - base;
    };
    const int firstSlot = age(lo) <= age(hi) ? lo : hi;
    const int secondSlot = firstSlot == lo ? hi : lo;
    out.push_back(
        {times_[static_cast<size_t>(firstSlot)], values_[static_cast<size_t>(firstSlot)]});
    if (secondSlot != firstSlot)
        out.push_back(
            {times_[static_cast<size_t>(secondSlot)], values_[static_cast<size_t>(secondSlot)]});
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
        int i = first;
        for (int c = 1; c <= columns && i < last; ++c) {
            const int j = c == columns ? last : lowerBound(from + c * width, i, last);
            if (j > i) extremes(i, j, out);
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
