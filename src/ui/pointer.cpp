/*
 * Hit-tests a point against the frame's layout and turns press, move and release into slider
 * drags, button clicks and toggle presses. press() remembers the control it hit as a handle,
 * move() keeps dragging that control even when the point has left it, and release() acts only if
 * the same control is still under the point.
 */
#include "ui/pointer.h"

#include <algorithm>

#include "ui/button.h"
#include "ui/image.h"
#include "ui/slider.h"
#include "ui/toggle.h"

namespace ui {
namespace {

bool inside(glm::vec4 b, glm::vec2 p) { return p.x >= b.x && p.x <= b.x + b.z && p.y >= b.y && p.y <= b.y + b.w; }

// Texts let presses through to what is under them; images and controls catch them.
bool catchesPresses(const engine::SceneObject& o) {
    if (isControl(o)) return true;
    auto img = o.getComponent<Image>();
    return img && img->enabled() && img->catchesPresses && img->colour.a > 0.0f;
}

} // namespace

bool isControl(const engine::SceneObject& o) {
    return o.getComponent<Button>() || o.getComponent<Toggle>() || o.getComponent<Slider>();
}

bool isShownControl(const engine::SceneObject& o) {
    if (auto b = o.getComponent<Button>()) return b->isActiveAndEnabled();
    if (auto t = o.getComponent<Toggle>()) return t->isActiveAndEnabled();
    if (auto s = o.getComponent<Slider>()) return s->isActiveAndEnabled() && s->interactable;
    return false;
}

engine::SceneObject* Pointer::controlAt(glm::vec2 p, bool* shielded) const {
    if (shielded) *shielded = false;
    if (!layout_) return nullptr;
    for (auto it = layout_->rbegin(); it != layout_->rend(); ++it) {
        if (!it->object->activeInHierarchy() || !inside(it->box, p) || !catchesPresses(*it->object)) continue;
        if (shielded) *shielded = true;
        // The first catching element ends the search even when no control is found above it; an
        // image inside a button resolves to the button.
        for (engine::SceneObject* o = it->object; o; o = o->parent())
            if (isControl(*o)) return o;
        return nullptr;
    }
    return nullptr;
}

void Pointer::dragSlider(Slider& s, glm::vec2 p) const {
    if (!layout_) return;
    for (const LaidOut& l : *layout_)
        if (l.object == &s.object()) {
            // A box 200 wide at x 100, pressed at 150, gives t = 0.25, so a 0..10 range yields
            // 2.5. Points beyond the box clamp to an end, and a zero width gives 0 instead of a
            // division by zero.
            const float t = l.box.z > 0 ? std::clamp((p.x - l.box.x) / l.box.z, 0.0f, 1.0f) : 0.0f;
            s.setValue(s.minValue + (s.maxValue - s.minValue) * t);
            return;
        }
}

bool Pointer::press(glm::vec2 p) {
    bool shielded = false;
    engine::SceneObject* o = controlAt(p, &shielded);
    pressed_ = o ? o->handle() : engine::Handle<engine::SceneObject>();
    if (o)
        if (auto s = o->getComponent<Slider>(); s && s->isActiveAndEnabled() && s->interactable) dragSlider(*s, p);
    return shielded;
}

bool Pointer::move(glm::vec2 p) {
    bool shielded = false;
    engine::SceneObject* o = controlAt(p, &shielded);
    hovered_ = o ? o->handle() : engine::Handle<engine::SceneObject>();
    if (engine::SceneObject* held = pressed_.get())
        if (auto s = held->getComponent<Slider>(); s && s->isActiveAndEnabled() && s->interactable) dragSlider(*s, p);
    return shielded || pressed_;
}

bool Pointer::release(glm::vec2 p) {
    engine::SceneObject* held = pressed_.get();
    // Cleared before the click runs, so code the click calls sees no control held.
    pressed_.reset();
    bool shielded = false;
    engine::SceneObject* o = controlAt(p, &shielded);
    // Released elsewhere, nothing is clicked, yet the UI still claims the release of a press it
    // had taken.
    if (!held || o != held || !held->activeInHierarchy()) return shielded || held;
    if (auto b = held->getComponent<Button>()) b->click();
    else if (auto t = held->getComponent<Toggle>()) t->press();
    return true;
}

} // namespace ui
