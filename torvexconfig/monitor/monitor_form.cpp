/*
 * Holds the setters of the live controls. Each stores the new state and calls changed() only when
 * the state really differs, so bound widgets redraw only on real changes. setResult is the
 * exception and notifies every time.
 */
#include "monitor_form.h"

namespace torvex {

void FlagControl::setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    changed();
}

void ValueControl::setValue(double value) {
    // The first value always notifies, because value_ starts out empty.
    if (value_ && *value_ == value) return;
    value_ = value;
    changed();
}

void ValueControl::setError(bool on) {
    if (error_ == on) return;
    error_ = on;
    changed();
}

void ValueControl::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    changed();
}

void TestFieldControl::setResult(std::string text, bool inRange) {
    verdict_ = inRange ? Verdict::Green : Verdict::Red;
    takeUserText(std::move(text));
    changed();
}

}  // namespace torvex
