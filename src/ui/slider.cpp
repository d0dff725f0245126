/*
 * Clamps and rounds a new value, stores it, then runs the bindings before the listeners; an
 * unchanged value notifies nobody.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>

#include "ui/detail/bindings.h"

namespace ui {

void Slider::setValue(float v) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value) return;
    value = v;
    runBindings(world(), onValueChanged);
    listeners.fire(v);
}

} // namespace ui
