/*
 * Draws live multichannel data against the local time of day with QCustomPlot. addPoint stores
 * samples in each channel's PlotSeries, scrolls the time axis and widens tracking value axes, then
 * asks scheduleReplot for a throttled single-shot redraw. Before every redraw, refreshGraphs
 * replaces each graph's data with the envelope of the visible window, one pixel column at a time.
 * Index i in channels_, graphs_ and axes_/axisSetups_/tracking_ always refers to the same channel
 * or axis. CSV and PNG exports read from the same window.
 */
#include "time_plot.h"

#include <qcustomplot.h>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {
// One pixel and no antialiasing: the raster engine then draws a line pixel
// by pixel. A 1.5 pixel pen went through the path stroker and took seconds
// for 16 dense channels; antialiasing made a redraw 1.6 times as long.
constexpr double kPenWidth = 1.0;

// Keys are seconds since the epoch as a double with microsecond resolution; 1,500,000 microseconds
// becomes 1.5.
double seconds(TimePlot::WallClock when) {
    using namespace std::chrono;
    return duration_cast<microseconds>(when.time_since_epoch()).count() / 1e6;
}
}  // namespace

// tracking_ is sized from axisSetups_ after that vector has been moved in, which only works
// because axisSetups_ is declared before tracking_ in the class.
TimePlot::TimePlot(double timeSpanSeconds, const QString& timeFormat, std::vector<AxisSetup> axes,
                   std::vector<ChannelSetup> channels, QWidget* parent)
    : QWidget(parent),
      plot_(new QCustomPlot(this)),
      replotTimer_(new QTimer(this)),
      timeSpan_(timeSpanSeconds),
      axisSetups_(std::move(axes)),
      tracking_(axisSetups_.size(), true) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);

    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(timeFormat);
    ticker->setDateTimeSpec(Qt::LocalTime);
    plot_->xAxis->setTicker(ticker);
    // Until a point arrives, the time axis shows the span that ends now.
    scrollTo(seconds(std::chrono::system_clock::now()));

    // Axis 0 takes the left y axis, axis 1 the right one, and any later axes are added on the
    // right.
    for (size_t i = 0; i < axisSetups_.size(); ++i) {
        const AxisSetup& setup = axisSetups_[i];
        QCPAxis* a = nullptr;
        if (i == 0)
            a = plot_->yAxis;
        else if (i == 1)
            a = plot_->yAxis2;
        else
            a = plot_->axisRect()->addAxis(QCPAxis::atRight);
        a->setVisible(true);
        a->setLabel(setup.title);
        a->setRange(setup.minimum, setup.minimum + setup.span);
        axes_.push_back(a);
    }
    channels_.reserve(channels.size());
    for (ChannelSetup& setup : channels) {
        // axisAt uses at(), so a channel that names an axis that does not exist throws
        // std::out_of_range here.
        QCPGraph* graph = plot_->addGraph(plot_->xAxis, axisAt(setup.axis));
        graph->setName(setup.title);
        graph->setPen(QPen(setup.colour, kPenWidth));
        // The envelope is already at most two points a pixel column.
        graph->setAdaptiveSampling(false);
        graph->setAntialiased(false);  // see kPenWidth
        graphs_.push_back(graph);
        // The capacity is read before the setup is moved into the channel.
        const int capacity = setup.capacity;
        channels_.push_back({std::move(setup), PlotSeries(capacity)});
    }
    plot_->legend->setVisible(true);
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Zooming and dragging move only value axes; the time axis changes only through scrollTo and
    // the span setters.
    plot_->axisRect()->setRangeZoom(Qt::Vertical);
    plot_->axisRect()->setRangeDrag(Qt::Vertical);

    // Every redraw, whoever asks for it (a drag, a resize), draws the
    // envelope of the window it shows.
    connect(plot_, &QCustomPlot::beforeReplot, this, [this] { refreshGraphs(plotColumns()); });
    // Marks the end of each redraw; scheduleReplot measures the throttle interval from this
    // moment.
    connect(plot_, &QCustomPlot::afterReplot, this, [this] { sinceReplot_.start(); });
    replotTimer_->setSingleShot(true);
    connect(replotTimer_, &QTimer::timeout, this, [this] {
        // A hidden plot skips the draw; showEvent replots through colourAxes when the plot becomes
        // visible again.
        if (isVisible()) plot_->replot();
    });
}

TimePlot::~TimePlot() = default;

void TimePlot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    colourAxes();
}

void TimePlot::colourAxes() {
    for (size_t i = 0; i < axes_.size(); ++i) {
        const QColor c = axisSetups_[i].colour;
        axes_[i]->setTickLabelColor(c);
        axes_[i]->setLabelColor(c);
    }
    plot_->replot();
}

TimePlot::Channel& TimePlot::channelAt(int index) {
    return channels_.at(static_cast<size_t>(index));
}

const TimePlot::Channel& TimePlot::channelAt(int index) const {
    return channels_.at(static_cast<size_t>(index));
}

QCPAxis* TimePlot::axisAt(int index) const {
    return axes_.at(static_cast<size_t>(index));
}

void TimePlot::scrollTo(double newest) {
    plot_->xAxis->setRange(newest - timeSpan_, newest);
}

void TimePlot::addPoint(int channel, WallClock when, double value) {
    // An invalid channel is silently dropped here, while the getters throw through at().
    if (channel < 0 || channel >= channelCount()) return;
    Channel& c = channelAt(channel);
    const double key = seconds(when);
    c.series.append(key, value);

    // Only a strictly newer key moves newest_, so a late, out-of-order point never scrolls the
    // axis back.
    if (!newest_ || key > *newest_) {
        newest_ = key;
        if (scrolling_) scrollTo(key);
    }
    // Points of hidden channels are stored but do not widen any axis.
    if (c.visible) growAxis(c.setup.axis, value);
    scheduleReplot();
}

void TimePlot::growAxis(int axis, double value) {
    // With a range of [0, 100], the value 120 gives [0, 120] and then -5 gives [-5, 120]; the axis
    // never shrinks here.
    if (!tracking_.at(static_cast<size_t>(axis))) return;
    QCPAxis* a = axisAt(axis);
    const QCPRange r = a->range();
    if (value < r.lower) a->setRange(value, r.upper);
    if (value > r.upper) a->setRange(r.lower, value);
}

void TimePlot::scheduleReplot() {
    // A redraw is already pending, and it will draw this point as well.
    if (replotTimer_->isActive()) return;
    // Points come in bursts: draw once when the event loop gets to it, and
    // not more often than the interval. Only the paint waits for it; what
    // the plot holds is always up to date.
    const qint64 since = sinceReplot_.isValid() ? sinceReplot_.elapsed() : replotInterval_;
    replotTimer_->start(static_cast<int>(std::max<qint64>(0, replotInterval_ - since)));
}

void TimePlot::replotNow() {
    plot_->replot();
}

int TimePlot::plotColumns() const {
    // Before layout the axis rect can be 0 or 1 pixel wide, so the widget width is used instead,
    // and the result is never below 1.
    const int columns = plot_->axisRect()->width();
    return std::max(1, columns > 1 ? columns : plot_->width());
}

void TimePlot::refreshGraphs(int columns) {
    const QCPRange window = plot_->xAxis->range();
    QVector<QCPGraphData> data;
    for (size_t i = 0; i < channels_.size(); ++i) {
        const Channel& c = channels_[i];
        // A hidden channel gets empty data, which wipes its graph; envelope_ is one buffer reused
        // for every channel.
        data.clear();
        if (c.visible) {
            c.series.envelope(window.lower, window.upper, columns, envelope_);
            data.reserve(static_cast<qsizetype>(envelope_.size()));
            for (const PlotPoint& p : envelope_) data.append(QCPGraphData(p.time, p.value));
        }
        // The data is passed as already sorted, so the envelope must come in time order.
        graphs_[i]->data()->set(data, true);
    }
}

void TimePlot::clear() {
    for (Channel& c : channels_) c.series.clear();
    // Once newest_ is forgotten, the next point scrolls the axis even if it is older than the
    // deleted ones.
    newest_.reset();
    scheduleReplot();
}

int TimePlot::pointCount(int channel) const {
    return channelAt(channel).series.size();
}

double TimePlot::lastValue(int channel) const {
    const PlotSeries& s = channelAt(channel).series;
    // An empty series reads as 0.0, which looks the same as a real zero.
    return s.empty() ? 0.0 : s.back().value;
}

const PlotSeries& TimePlot::series(int channel) const {
    return channelAt(channel).series;
}

QString TimePlot::channelTitle(int channel) const {
    return channelAt(channel).setup.title;
}

QColor TimePlot::channelColour(int channel) const {
    return channelAt(channel).setup.colour;
}

int TimePlot::channelAxis(int channel) const {
    return channelAt(channel).setup.axis;
}

bool TimePlot::channelVisible(int channel) const {
    return channelAt(channel).visible;
}

bool TimePlot::channelInLegend(int channel) const {
    return channelAt(channel).inLegend;
}

void TimePlot::setChannelTitle(int channel, const QString& title) {
    // channelAt throws on a bad index before graphs_ is indexed without a check; the other setters
    // rely on this order too.
    channelAt(channel).setup.title = title;
    graphs_[static_cast<size_t>(channel)]->setName(title);
    scheduleReplot();
}

void TimePlot::setChannelColour(int channel, const QColor& colour) {
    channelAt(channel).setup.colour = colour;
    graphs_[static_cast<size_t>(channel)]->setPen(QPen(colour, kPenWidth));
    scheduleReplot();
}

void TimePlot::setChannelAxis(int channel, int axis) {
    Channel& c = channelAt(channel);
    // The channel is checked first and throws if bad, while a bad axis is silently ignored;
    // existing points do not widen the new axis.
    if (axis < 0 || axis >= axisCount()) return;
    graphs_[static_cast<size_t>(channel)]->setValueAxis(axisAt(axis));
    c.setup.axis = axis;
    scheduleReplot();
}

void TimePlot::setChannelVisible(int channel, bool visible) {
    channelAt(channel).visible = visible;
    graphs_[static_cast<size_t>(channel)]->setVisible(visible);
    scheduleReplot();
}

void TimePlot::setChannelInLegend(int channel, bool inLegend) {
    Channel& c = channelAt(channel);
    // Returns early so that a graph is never added to the legend twice or removed twice.
    if (c.inLegend == inLegend) return;
    c.inLegend = inLegend;
    QCPGraph* graph = graphs_[static_cast<size_t>(channel)];
    if (inLegend)
        graph->addToLegend();
    else
        graph->removeFromLegend();
    scheduleReplot();
}

QString TimePlot::axisTitle(int axis) const {
    return axisAt(axis)->label();
}

QColor TimePlot::axisLabelColour(int axis) const {
    return axisAt(axis)->labelColor();
}

double TimePlot::axisMinimum(int axis) const {
    return axisAt(axis)->range().lower;
}

double TimePlot::axisMaximum(int axis) const {
    return axisAt(axis)->range().upper;
}

bool TimePlot::axisTracking(int axis) const {
    return tracking_.at(static_cast<size_t>(axis));
}

void TimePlot::setAxisTracking(int axis, bool on) {
    tracking_.at(static_cast<size_t>(axis)) = on;
}

void TimePlot::setAxisMinimum(int axis, double minimum) {
    QCPAxis* a = axisAt(axis);
    // Keeps the span: [10, 60] moved to a minimum of 0 becomes [0, 50].
    a->setRange(minimum, minimum + a->range().size());
    scheduleReplot();
}

void TimePlot::setAxisSpan(int axis, double span) {
    // Written as !(span > 0) so that NaN is rejected along with zero and negative spans.
    if (!(span > 0)) return;
    QCPAxis* a = axisAt(axis);
    // Keeps the lower end: [0, 50] with a span of 20 becomes [0, 20].
    a->setRange(a->range().lower, a->range().lower + span);
    scheduleReplot();
}

double TimePlot::timeFrom() const {
    return plot_->xAxis->range().lower;
}

double TimePlot::timeTo() const {
    return plot_->xAxis->range().upper;
}

void TimePlot::setTimeSpan(double span) {
    if (!(span > 0)) return;
    timeSpan_ = span;
    // Re-anchors at the newest point or, with no data, at now.
    scrollTo(newest_ ? *newest_ : seconds(std::chrono::system_clock::now()));
    scheduleReplot();
}

void TimePlot::setTimeScrolling(bool on) {
    // Turning scrolling on does not move the axis until a newer point arrives.
    scrolling_ = on;
}

void TimePlot::zoomToFit() {
    std::optional<double> oldest;
    std::optional<double> newest;
    for (const Channel& c : channels_) {
        // Hidden and empty channels do not count toward the fitted range.
        if (!c.visible || c.series.empty()) continue;
        oldest = std::min(c.series.front().time, oldest.value_or(c.series.front().time));
        newest = std::max(c.series.back().time, newest.value_or(c.series.back().time));
    }
    if (!newest) return;
    // With an oldest point at 100 and a newest at 160, the span becomes 60 and the axis shows
    // [100, 160]; a single point keeps the old span.
    if (*newest > *oldest) timeSpan_ = *newest - *oldest;
    scrollTo(*newest);
    scheduleReplot();
}

std::vector<PlotPoint> TimePlot::drawnPoints(int channel) const {
    std::vector<PlotPoint> points;
    // Reads the graph's data, which is the envelope from the last refresh, not the stored series.
    const auto data = graphs_.at(static_cast<size_t>(channel))->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        points.push_back({it->key, it->value});
    return points;
}

std::string TimePlot::visibleCsv(const QTimeZone& zone) const {
    std::vector<CsvChannel> shown;
    for (const Channel& c : channels_)
        if (c.visible) shown.push_back({c.setup.title.toStdString(), &c.series});
    // Only visible channels, clipped to the current time window.
    return plotCsv(shown, timeFrom(), timeTo(), zone);
}

bool TimePlot::saveCsv(const QString& fileName) const {
    // All or nothing: a failed write leaves no half file behind.
    QSaveFile file(fileName);
    // If the write comes up short, returning without commit leaves QSaveFile to discard the
    // temporary file, so the target is untouched.
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::string csv = visibleCsv();
    if (file.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()))
        return false;
    return file.commit();
}

bool TimePlot::savePng(const QString& fileName, int width, int height) {
    // Refreshes at the export width, so a 2000-pixel image gets a 2000-column envelope rather than
    // the screen's one.
    refreshGraphs(width > 0 ? width : plotColumns());
    return plot_->savePng(fileName, width, height);
}

}  // namespace platform
