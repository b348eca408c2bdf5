/*
 * Keeps a slider's value within its range and reports changes. New values, and old ones after a
 * change of limit or whole-number mode, pass through normalise before being stored; onValueChanged
 * then fires only if the stored result differs from the value before.
 */
#include "rl/ui/Slider.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>
#include <cmath>

namespace rl::ui {

void Slider::describe(ClassBuilder<Slider>& c) {
    c.field("interactable", &Slider::interactable)
        .field("minValue", &Slider::minValue_)
        .field("maxValue", &Slider::maxValue_)
        .field("wholeNumbers", &Slider::wholeNumbers_)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged);
}

float Slider::normalise(float v) const {
    // A range given the wrong way round still holds the value between its two ends.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    // NaN is handled first because clamp can't order it.
    v = std::isnan(v) ? lo : std::clamp(v, lo, hi);
    // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2.
    return wholeNumbers_ ? std::nearbyint(v) : v;
}

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) {
        logWarning("a slider's value must be a number; kept at " + std::to_string(value()));
        return;
    }
    const float old = value();
    value_ = normalise(v);
    // Compared after clamping: at 1 in a range of 0 to 1, setting 5 stores 1 again and notifies
    // nobody.
    if (notify && value_ != old) {
        onValueChanged.invoke(value_);
    }
}

bool Slider::drag(float v) {
    if (!interactable || !isActiveAndEnabled()) {
        return false;
    }
    setValue(v);
    // True means the drag was accepted, even if the value stayed the same.
    return true;
}

void Slider::reshape(float oldValue) {
    value_ = normalise(value_);
    if (value_ != oldValue) {
        onValueChanged.invoke(value_);
    }
}

void Slider::setMinValue(float v) {
    if (std::isfinite(v)) {
        // Read before the limit moves, since reshape compares against it.
        const float old = value();
        minValue_ = wholeNumbers_ ? std::nearbyint(v) : v;
        reshape(old);
    }
}

void Slider::setMaxValue(float v) {
    if (std::isfinite(v)) {
        const float old = value();
        maxValue_ = wholeNumbers_ ? std::nearbyint(v) : v;
        reshape(old);
    }
}

void Slider::setWholeNumbers(bool whole) {
    const float old = value();
    wholeNumbers_ = whole;
    reshape(old);
}

float Slider::normalizedValue() const {
    const float span = maxValue_ - minValue_;
    // An empty range gives 0 instead of dividing by zero. A reversed one still works: from 10 to
    // 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return span == 0.0f ? 0.0f : (value() - minValue_) / span;
}

} // namespace rl::ui
