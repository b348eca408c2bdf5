#pragma once

#include "rl/Component.h"
#include "rl/Event.h"

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// A value the player drags between a minimum and a maximum (a volume, a stat bar). The value always
// lies in the range (rounded when wholeNumbers is set); onValueChanged runs once for every change of
// it, whether the player or the game made it, unless set through setValueWithoutNotify.
class Slider final : public Component {
public:
    bool interactable = true;
    FloatEvent onValueChanged;

    float value() const { return normalise(value_); }
    // A non-number is refused with a warning.
    void setValue(float value) { set(value, true); }
    void setValueWithoutNotify(float value) { set(value, false); }
    // The player moves the slider: only while it is interactable and on. True if it could move.
    bool drag(float value);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // Changing the range or the rounding moves the value into it, which counts as a change.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool whole);
    // The value's place in the range, 0 at the minimum and 1 at the maximum.
    float normalizedValue() const;

    static void describe(ClassBuilder<Slider>& c);

private:
    float normalise(float v) const;
    void set(float v, bool notify);
    void reshape(float oldValue);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

} // namespace rl::ui
