/*
 * Axis values last until setAxis writes them again, while key presses last one frame: pressKey
 * gathers names and beginFrame moves them to the list keyDown searches.
 */
#include "engine/input.h"

#include <algorithm>

namespace engine {

const Input::Axis* Input::find(std::string_view name) const {
    for (const Axis& a : axes_)
        if (a.name == name) return &a;
    return nullptr;
}

float Input::axis(std::string_view name) const {
    const Axis* a = find(name);
    return a ? a->value : 0.0f;
}

bool Input::axisFromKeys(std::string_view name) const {
    const Axis* a = find(name);
    return a && a->source == AxisSource::Keys;
}

bool Input::keyDown(std::string_view key) const { return std::find(down_.begin(), down_.end(), key) != down_.end(); }

void Input::setAxis(std::string_view name, float value, AxisSource source) {
    // Stored values stay within -1..1: a source that sends 1.4 is read back as 1.
    value = std::clamp(value, -1.0f, 1.0f);
    for (Axis& a : axes_)
        if (a.name == name) {
            a.value = value;
            a.source = source;
            return;
        }
    axes_.push_back({std::string(name), value, source});
}

void Input::pressKey(std::string_view key) { pressed_.emplace_back(key); }

void Input::beginFrame() {
    // Swapping reuses both lists' storage; without the clear after it, the last frame's keys would
    // come round again.
    down_.swap(pressed_);
    pressed_.clear();
}

} // namespace engine
