/*
 * Turns held keys and the stick into one value per axis on each update, and writes both to the
 * input with their source. The last value is kept between updates and keys ramp from wherever it
 * stands, so a released stick eases back to rest at the fall rate.
 */
#include "backends/window/touch_axes.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"

namespace platform {

float TouchAxes::rampOne(float current, float target, float dt) const {
    if (target != 0.0f && current * target < 0.0f) current = 0.0f; // a reversal starts from rest
    const float rate = target == 0.0f ? ramp_.fall : ramp_.rise;
    const float step = rate * dt;
    // Landing on the target within one step prevents overshoot: at rise 2.5 and dt 0.02 the step
    // is 0.05.
    if (std::abs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}

void TouchAxes::update(float dt, engine::Input& input) {
    for (int i = 0; i < 2; ++i) {
        const float a = analogue_[i];
        if (std::abs(a) > deadZone_) {
            // Rescaled so the edge of the dead zone is 0, not a jump to its size.
            value_[i] = std::copysign((std::abs(a) - deadZone_) / (1.0f - deadZone_), a);
            value_[i] = std::clamp(value_[i], -1.0f, 1.0f);
            fromKeys_[i] = false;
        } else {
            value_[i] = rampOne(value_[i], keys_[i], dt);
            fromKeys_[i] = true;
        }
    }
    using Source = engine::Input::AxisSource;
    input.setAxis(engine::kHorizontalAxis, value_.x, fromKeys_[0] ? Source::Keys : Source::Analogue);
    input.setAxis(engine::kVerticalAxis, value_.y, fromKeys_[1] ? Source::Keys : Source::Analogue);
}

} // namespace platform
