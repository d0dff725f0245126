#include "backends/window/touch_pads.h"

#include <algorithm>

#include "backends/gl/ui_draw.h"

namespace platform {
namespace {

bool inside(glm::vec4 b, glm::vec2 p) { return p.x >= b.x && p.x <= b.x + b.z && p.y >= b.y && p.y <= b.y + b.w; }

} // namespace

float TouchPads::unit() const { return std::max(0.25f, std::min(window_.x / 1280.0f, window_.y / 720.0f)); }

// The pads are laid out like the game's canvases (1280×720 around the window's centre, scaled to
// fit), so they keep their places between the HUD's buttons and readouts at any window shape:
// the steering pad above the speed readout on the left, the pedals on the right between the
// minimap's buttons and the abandon button, both clear of a zone's summary and of the panels that
// open in the middle.
glm::vec4 TouchPads::place(glm::vec4 reference) const {
    const float u = unit();
    const glm::vec2 origin = glm::vec2(window_) * 0.5f - glm::vec2(640.0f, 360.0f) * u;
    return {origin.x + reference.x * u, origin.y + reference.y * u, reference.z * u, reference.w * u};
}

glm::vec4 TouchPads::steeringPad() const { return place({20, 405, 290, 200}); }
glm::vec4 TouchPads::throttle() const { return place({1130, 320, 140, 120}); }
glm::vec4 TouchPads::brake() const { return place({1130, 455, 140, 110}); }

bool TouchPads::press(long finger, glm::vec2 p) {
    if (inside(steeringPad(), p)) holds_[finger] = {Pad::Steering, p};
    else if (inside(throttle(), p)) holds_[finger] = {Pad::Throttle, p};
    else if (inside(brake(), p)) holds_[finger] = {Pad::Brake, p};
    else return false;
    return true;
}

void TouchPads::move(long finger, glm::vec2 p) {
    if (auto it = holds_.find(finger); it != holds_.end()) it->second.at = p;
}

void TouchPads::release(long finger) { holds_.erase(finger); }

glm::vec2 TouchPads::value() const {
    glm::vec2 v{0};
    for (const auto& [finger, h] : holds_) {
        if (h.pad == Pad::Steering) {
            const glm::vec4 b = steeringPad();
            v.x = std::clamp((h.at.x - (b.x + b.z / 2)) / (b.z / 2), -1.0f, 1.0f); // a finger slid off keeps full lock
        } else {
            v.y += h.pad == Pad::Throttle ? 1.0f : -1.0f;
        }
    }
    v.y = std::clamp(v.y, -1.0f, 1.0f);
    return v;
}

void TouchPads::draw(ui::UiDrawer& drawer) const {
    ui::Painter& p = drawer.painter();
    p.begin(window_);
    const float u = unit();
    const glm::vec4 pad = steeringPad(), up = throttle(), down = brake();
    p.rect(pad, {0, 0, 0, 0.25f});
    p.outline(pad, {1, 1, 1, 0.6f}, 2 * u);
    const float knob = 60 * u, x = pad.x + pad.z / 2 + value().x * (pad.z / 2 - knob / 2) - knob / 2;
    p.rect({x, pad.y + pad.w / 2 - knob / 2, knob, knob}, {1, 1, 1, 0.7f});
    p.rect(up, {0.1f, 0.6f, 0.1f, value().y > 0 ? 0.7f : 0.35f});
    p.rect(down, {0.7f, 0.1f, 0.1f, value().y < 0 ? 0.7f : 0.35f});
    drawer.text("◀  ▶", int(28 * u), {pad.x, pad.y + 6 * u, pad.z, 30 * u}, "UpperCenter", {1, 1, 1, 0.8f});
    drawer.text("▲", int(40 * u), up, "MiddleCenter", {1, 1, 1, 0.9f});
    drawer.text("▼", int(40 * u), down, "MiddleCenter", {1, 1, 1, 0.9f});
    p.end();
}

} // namespace platform
