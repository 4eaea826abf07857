#include "time_plot.h"

#include <qcustomplot.h>
#include <QMetaObject>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {
double seconds(TimePlot::WallClock when) {
    using namespace std::chrono;
    return duration_cast<microseconds>(when.time_since_epoch()).count() / 1e6;
}
}  // namespace

TimePlot::TimePlot(double timeSpanSeconds, const QString& timeFormat, std::vector<AxisSetup> axes,
                   std::vector<ChannelSetup> channels, QWidget* parent)
    : QWidget(parent),
      plot_(new QCustomPlot(this)),
      timeSpan_(timeSpanSeconds),
      axisSetups_(std::move(axes)),
      channelSetups_(std::move(channels)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);

    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(timeFormat);
    ticker->setDateTimeSpec(Qt::LocalTime);
    plot_->xAxis->setTicker(ticker);
    const double now = seconds(std::chrono::system_clock::now());
    plot_->xAxis->setRange(now - timeSpan_, now);

    for (size_t i = 0; i < axisSetups_.size(); ++i) {
        const AxisSetup& setup = axisSetups_[i];
        QCPAxis* axis = nullptr;
        if (i == 0)
            axis = plot_->yAxis;
        else if (i == 1)
            axis = plot_->yAxis2;
        else
            axis = plot_->axisRect()->addAxis(QCPAxis::atRight);
        axis->setVisible(true);
        axis->setLabel(setup.title);
        axis->setRange(setup.minimum, setup.minimum + setup.span);
        axes_.push_back(axis);
    }
    for (const ChannelSetup& setup : channelSetups_) {
        QCPGraph* graph = plot_->addGraph(plot_->xAxis, axes_.at(static_cast<size_t>(setup.axis)));
        graph->setName(setup.title);
        graph->setPen(QPen(setup.colour, 1.5));
        graphs_.push_back(graph);
    }
    plot_->legend->setVisible(true);
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeZoom(Qt::Vertical);
    plot_->axisRect()->setRangeDrag(Qt::Vertical);
}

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

void TimePlot::addPoint(int channel, WallClock when, double value) {
    if (channel < 0 || channel >= channelCount()) return;
    const auto index = static_cast<size_t>(channel);
    QCPGraph* graph = graphs_[index];
    const double key = seconds(when);
    graph->addData(key, value);
    const auto data = graph->data();
    const int capacity = channelSetups_[index].capacity;
    if (data->size() > capacity)
        data->removeBefore((data->constBegin() + (data->size() - capacity))->key);

    // The time axis follows the newest point; value axes grow to take it in.
    if (!newest_ || key > *newest_) {
        newest_ = key;
        plot_->xAxis->setRange(key - timeSpan_, key);
    }
    QCPAxis* axis = graph->valueAxis();
    const QCPRange r = axis->range();
    if (value < r.lower) axis->setRange(value, r.upper);
    if (value > r.upper) axis->setRange(r.lower, value);
    scheduleReplot();
}

void TimePlot::scheduleReplot() {
    if (replotPending_) return;
    replotPending_ = true;
    // Points come in bursts: draw once when the event loop gets to it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            replotPending_ = false;
            if (isVisible()) plot_->replot(QCustomPlot::rpQueuedReplot);
        },
        Qt::QueuedConnection);
}

void TimePlot::replotNow() {
    plot_->replot();
}

void TimePlot::clear() {
    for (QCPGraph* g : graphs_) g->data()->clear();
    newest_.reset();
    scheduleReplot();
}

int TimePlot::pointCount(int channel) const {
    return graphs_.at(static_cast<size_t>(channel))->data()->size();
}

double TimePlot::lastValue(int channel) const {
    const auto data = graphs_.at(static_cast<size_t>(channel))->data();
    return data->isEmpty() ? 0.0 : (data->constEnd() - 1)->value;
}

QString TimePlot::channelTitle(int channel) const {
    return graphs_.at(static_cast<size_t>(channel))->name();
}

QColor TimePlot::channelColour(int channel) const {
    return graphs_.at(static_cast<size_t>(channel))->pen().color();
}

QString TimePlot::axisTitle(int axis) const {
    return axes_.at(static_cast<size_t>(axis))->label();
}

QColor TimePlot::axisLabelColour(int axis) const {
    return axes_.at(static_cast<size_t>(axis))->labelColor();
}

double TimePlot::timeFrom() const {
    return plot_->xAxis->range().lower;
}

double TimePlot::timeTo() const {
    return plot_->xAxis->range().upper;
}

double TimePlot::axisMinimum(int axis) const {
    return axes_.at(static_cast<size_t>(axis))->range().lower;
}

double TimePlot::axisMaximum(int axis) const {
    return axes_.at(static_cast<size_t>(axis))->range().upper;
}

}  // namespace platform
