#include "ui/canvas_layout.h"

#include <algorithm>
#include <array>
#include <span>

#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/slider.h"
#include "ui/toggle.h"

namespace ui {
namespace {

void walk(engine::SceneObject& o, glm::vec2 logical, float factor, int order, std::vector<LaidOut>& out) {
    if (!o.activeSelf()) return; // and nothing under it is shown either
    if (auto r = o.getComponent<Rect>(); r && r->enabled()) {
        const Rect::Box b = r->resolve(logical);
        out.push_back({&o, glm::vec4(b.x, b.y, b.w, b.h) * factor, factor, order});
    }
    for (engine::SceneObject* c : o.children()) walk(*c, logical, factor, order, out);
}

// A slider that only shows a level (not interactable) keeps its drawn size.
bool takesPresses(const engine::SceneObject& o) {
    if (auto s = o.getComponent<Slider>()) return s->interactable;
    return o.getComponent<Button>() || o.getComponent<Toggle>();
}

glm::vec4 grownTo(glm::vec4 box, float least) {
    const glm::vec2 size = glm::max(glm::vec2(box.z, box.w), glm::vec2(least));
    const glm::vec2 centre = glm::vec2(box.x, box.y) + glm::vec2(box.z, box.w) * 0.5f;
    return {centre - size * 0.5f, size};
}

} // namespace

CanvasScale canvasScale(glm::vec2 reference, glm::vec2 window) {
    CanvasScale s;
    if (reference.x <= 0 || reference.y <= 0 || window.x <= 0 || window.y <= 0) return s;
    s.factor = std::min(window.x / reference.x, window.y / reference.y);
    s.logical = window / s.factor;
    return s;
}

void layoutCanvases(engine::World& world, glm::vec2 window, std::vector<LaidOut>& out, float minimumTarget) {
    out.clear();
    // A scene has a few canvases: they are gathered on the stack, so a frame's layout allocates
    // nothing (beyond the first frames' growth of `out`).
    constexpr std::size_t kOnStack = 16;
    std::array<Canvas*, kOnStack> few{};
    std::size_t count = 0;
    std::vector<Canvas*> many;
    for (const auto& o : world.objects())
        if (o->activeInHierarchy() && !o->destroyed())
            if (auto c = o->getComponent<Canvas>(); c && c->enabled()) {
                if (count < kOnStack) few[count] = c.get();
                else {
                    if (many.empty()) many.assign(few.begin(), few.end());
                    many.push_back(c.get());
                }
                ++count;
            }
    Canvas** first = many.empty() ? few.data() : many.data();
    // Stable by sorting order, without the buffer std::stable_sort would allocate.
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && first[j]->sortingOrder < first[j - 1]->sortingOrder; --j)
            std::swap(first[j], first[j - 1]);
    for (Canvas* c : std::span<Canvas*>(first, count)) {
        // A canvas inside another canvas's tree is drawn by that walk.
        bool nested = false;
        for (auto* p = c->object().parent(); p && !nested; p = p->parent()) nested = bool(p->getComponent<Canvas>());
        if (nested) continue;
        const CanvasScale s = canvasScale(c->referenceResolution, window);
        walk(c->object(), s.logical, s.factor, c->sortingOrder, out);
    }
    if (minimumTarget > 0.0f)
        for (LaidOut& l : out)
            if (takesPresses(*l.object)) l.box = grownTo(l.box, minimumTarget);
}

} // namespace ui
