#pragma once

#include <QColor>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace platform {

// A numeric display: the value with fixed decimals and its unit, "---" until
// a value arrives. An error state shows "OFF" instead of the value.
class ValueDisplay : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* kNoValue = "---";
    static constexpr const char* kOff = "OFF";

    explicit ValueDisplay(const QString& unit = QString(), int decimals = 1,
                          QWidget* parent = nullptr);

    void setValue(double value);
    void clearValue();
    std::optional<double> value() const { return value_; }
    void setDecimals(int decimals);
    void setError(bool on);
    bool error() const { return error_; }
    // The value's text as shown, without the unit.
    QString text() const;

private:
    void redraw();

    QLabel* valueLabel_;
    QLabel* unitLabel_;
    int decimals_;
    bool error_ = false;
    std::optional<double> value_;
};

// A round LED; a double click runs onDoubleClick.
class Led : public QWidget {
    Q_OBJECT
public:
    explicit Led(QColor onColour = QColor(220, 30, 30), QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {22, 22}; }

    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor colour_;
    bool on_ = false;
};

// A vertical bar of LED segments lit from the bottom up to the value.
class LedBar : public QWidget {
    Q_OBJECT
public:
    LedBar(double minimum, double maximum, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    // Segments lit at the current value.
    int litSegments() const;
    static constexpr int kSegments = 20;
    QSize sizeHint() const override { return {28, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double minimum_, maximum_;
    double value_ = 0;
};

// A thermometer with a scale from minimum to maximum.
class Thermometer : public QWidget {
    Q_OBJECT
public:
    Thermometer(double minimum, double maximum, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    QSize sizeHint() const override { return {60, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double minimum_, maximum_;
    double value_;
};

// A pipe whose contents flow while it is on: every setOn(true) moves the
// flow one step, so it moves as long as fresh data switches it on.
class FlowIndicator : public QWidget {
    Q_OBJECT
public:
    explicit FlowIndicator(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {90, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    int phase_ = 0;
};

}  // namespace platform
