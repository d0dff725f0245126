/*
 * Moves a focus over the controls of the current layout and presses or adjusts the focused one.
 * collect() lists the candidates in reading order, and update() uses that list to keep the focus
 * on a control that can be reached. move(), next() and press() call update() first, so they act on
 * the present screen. The two free functions at the end press a button straight from a layout,
 * whatever has the focus.
 */
#include "ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/slider.h"
#include "ui/toggle.h"

namespace ui {
namespace {

glm::vec2 centre(glm::vec4 b) { return {b.x + b.z * 0.5f, b.y + b.w * 0.5f}; }

// The first kind found decides alone: an object with a button that is not clickable is unreachable
// even if it also has a working toggle.
bool reachable(const engine::SceneObject& o) {
    if (!o.activeInHierarchy()) return false;
    if (auto b = o.getComponent<Button>()) return b->clickable();
    if (auto t = o.getComponent<Toggle>()) return t->isActiveAndEnabled() && t->interactable;
    if (auto s = o.getComponent<Slider>()) return s->isActiveAndEnabled() && s->interactable;
    return false;
}

// A control sits in a panel when something between it and its canvas shows an image: the
// panel's backing.
bool insidePanel(const engine::SceneObject& o) {
    // The walk starts at the parent, so a control's own image does not count as a panel, and it
    // stops before the canvas.
    for (const engine::SceneObject* p = o.parent(); p && !p->getComponent<Canvas>(); p = p->parent())
        if (auto img = p->getComponent<Image>(); img && img->enabled() && img->colour.a > 0.0f) return true;
    return false;
}

bool isMainAction(const engine::SceneObject& o) {
    auto b = o.getComponent<Button>();
    return b && b->mainAction;
}

// Rows first (centres within a third of the smaller height count as one row), then left to right.
bool readsBefore(glm::vec4 a, glm::vec4 b) {
    const glm::vec2 ca = centre(a), cb = centre(b);
    // Heights 60 and 30 give a tolerance of 10: centres 9 apart in y share a row and x decides,
    // while 12 apart the upper one comes first.
    const float row = std::max(8.0f, std::min(a.w, b.w) / 3.0f);
    if (std::abs(ca.y - cb.y) > row) return ca.y < cb.y;
    return ca.x < cb.x;
}

} // namespace

// Needs probe_ to hold the same layout already; update() sets it, which is why move() and next()
// call update() before collecting.
void Focus::collect(std::vector<Candidate>& out) const {
    out.clear();
    if (!layout_) return;
    for (const LaidOut& l : *layout_) {
        engine::SceneObject& o = *l.object;
        if (!isControl(o) || !reachable(o) || l.box.z <= 0 || l.box.w <= 0) continue;
        if (probe_.controlAt(centre(l.box)) != &o) continue; // covered by something drawn over it
        out.push_back({&o, l.box, insidePanel(o), isMainAction(o)});
    }
    const bool panel = std::any_of(out.begin(), out.end(), [](const Candidate& c) { return c.inPanel; });
    // A single control in a panel drops those outside, so the focus cannot wander to the screen
    // behind it.
    if (panel)
        out.erase(std::remove_if(out.begin(), out.end(), [](const Candidate& c) { return !c.inPanel; }), out.end());
    // In reading order, equal places keeping the layout's order: an insertion sort, stable without the
    // buffer std::stable_sort allocates (a screen holds a few dozen controls at most).
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && readsBefore(out[j].box, out[j - 1].box); --j) std::swap(out[j], out[j - 1]);
}

const Focus::Candidate* Focus::find(const std::vector<Candidate>& list, const engine::SceneObject* o) const {
    for (const Candidate& c : list)
        if (c.object == o) return &c;
    return nullptr;
}

void Focus::update() {
    probe_.setLayout(layout_);
    // Lists kept from frame to frame: a frame's look at the controls allocates nothing.
    std::vector<Candidate>& list = candidates_;
    list.clear();
    collect(list);
    panelShown_ = std::any_of(list.begin(), list.end(), [](const Candidate& c) { return c.inPanel; });

    std::vector<engine::Handle<engine::SceneObject>>& mains = mainsNow_;
    mains.clear();
    for (const Candidate& c : list) {
        if (!c.mainAction) continue;
        mains.push_back(c.object->handle());
        // Only a main action absent at the last update takes the focus; otherwise it would pull
        // the focus back each time the player moved away. If several appear together, the last in
        // reading order gets it.
        const bool new_ = std::none_of(mainActionsShown_.begin(), mainActionsShown_.end(),
                                       [&](const auto& h) { return h.get() == c.object; });
        if (new_) focused_ = c.object->handle();
    }
    // Swapping remembers this update's main actions for the next comparison and keeps both buffers
    // for reuse.
    mainActionsShown_.swap(mains);
    // A focus still listed stays. One that was hidden, covered or disabled falls back to the first
    // main action, else to the first control.
    if (find(list, focused_.get())) return;
    focused_.reset();
    if (list.empty()) return;
    auto main = std::find_if(list.begin(), list.end(), [](const Candidate& c) { return c.mainAction; });
    focused_ = (main != list.end() ? main->object : list.front().object)->handle();
}

glm::vec4 Focus::focusedBox() const {
    if (layout_ && focused_)
        for (const LaidOut& l : *layout_)
            if (l.object == focused_.get()) return l.box;
    return {0, 0, 0, 0};
}

// The control is not checked here; the next update() replaces it if it cannot be reached.
void Focus::focus(engine::SceneObject* control) {
    focused_ = control ? control->handle() : engine::Handle<engine::SceneObject>();
}

bool Focus::move(FocusMove direction) {
    update();
    std::vector<Candidate> list;
    collect(list);
    const Candidate* from = find(list, focused_.get());
    // After update() this happens only when the list is empty.
    if (!from) return false;
    const glm::vec2 c = centre(from->box);
    const Candidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Candidate& k : list) {
        if (k.object == from->object) continue;
        const glm::vec2 d = centre(k.box) - c;
        float along = 0, across = 0;
        switch (direction) {
        case FocusMove::Up: along = -d.y, across = d.x; break;
        case FocusMove::Down: along = d.y, across = d.x; break;
        case FocusMove::Left: along = -d.x, across = d.y; break;
        case FocusMove::Right: along = d.x, across = d.y; break;
        }
        // Skips what lies behind or level with the focused control, such as its row neighbours
        // when moving up or down.
        if (along <= 1.0f) continue;
        // Straight ahead wins over a nearer control far off to the side.
        const float score = along + 2.0f * std::abs(across);
        // Moving right, a control 100 ahead and level scores 100 and beats one 40 ahead but 50 off
        // to the side, which scores 140. On a tie the earlier in reading order stays.
        if (score < bestScore) bestScore = score, best = &k;
    }
    if (!best) return false;
    focused_ = best->object->handle();
    return true;
}

bool Focus::next(bool backwards) {
    update();
    std::vector<Candidate> list;
    collect(list);
    if (list.empty()) return false;
    auto at = std::find_if(list.begin(), list.end(), [&](const Candidate& c) { return c.object == focused_.get(); });
    const long n = static_cast<long>(list.size());
    // Adding n - 1 steps back without going negative: of 4 controls, backwards from 0 gives 3, and
    // forwards from 3 gives 0.
    const long i = at == list.end() ? 0 : ((at - list.begin()) + (backwards ? n - 1 : 1)) % n;
    focused_ = list[static_cast<std::size_t>(i)].object->handle();
    return true;
}

bool Focus::press() {
    update();
    engine::SceneObject* o = focused_.get();
    if (!o) return false;
    if (auto b = o->getComponent<Button>()) return b->click();
    if (auto t = o->getComponent<Toggle>()) return t->press();
    // A slider has nothing to press; adjust() changes its value.
    return false;
}

// Does not call update(), so it checks for itself that the slider is still active and
// interactable.
bool Focus::adjust(int steps) {
    engine::SceneObject* o = focused_.get();
    auto s = o ? o->getComponent<Slider>() : engine::Handle<Slider>();
    if (!s || !s->isActiveAndEnabled() || !s->interactable) return false;
    // A slider from 0 to 50 moves by 5 a step; negative steps lower it.
    const float step = s->wholeNumbers ? 1.0f : (s->maxValue - s->minValue) / 10.0f;
    s->setValue(s->value + step * static_cast<float>(steps));
    return true;
}

bool pressButtonCalling(const std::vector<LaidOut>& layout, std::string_view call) {
    Pointer probe;
    probe.setLayout(&layout);
    auto calls = [&](const Button& b) {
        return std::any_of(b.onClick.begin(), b.onClick.end(),
                           [&](const engine::Binding& k) { return k.call == call; });
    };
    Button* hidden = nullptr; // a matching button under something: pressed when no other is
    for (const LaidOut& l : layout) {
        auto b = l.object->getComponent<Button>();
        if (!b || !b->clickable() || !calls(*b)) continue;
        // The first match in drawing order that is uncovered at its centre is pressed, and the
        // search ends there.
        if (probe.controlAt(centre(l.box)) == l.object) return b->click();
        if (!hidden) hidden = b.get();
    }
    return hidden && hidden->click();
}

bool pressCancelButton(const std::vector<LaidOut>& layout) {
    // Searched from the last drawn, so with several cancel buttons shown the topmost one answers.
    for (auto it = layout.rbegin(); it != layout.rend(); ++it)
        if (auto b = it->object->getComponent<Button>(); b && b->cancel && b->clickable()) return b->click();
    return false;
}

} // namespace ui
