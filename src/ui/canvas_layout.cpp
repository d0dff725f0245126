#include "ui/canvas_layout.h"

#include <algorithm>

#include "ui/canvas.h"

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

} // namespace

CanvasScale canvasScale(glm::vec2 reference, glm::vec2 window) {
    CanvasScale s;
    if (reference.x <= 0 || reference.y <= 0 || window.x <= 0 || window.y <= 0) return s;
    s.factor = std::min(window.x / reference.x, window.y / reference.y);
    s.logical = window / s.factor;
    return s;
}

void layoutCanvases(engine::World& world, glm::vec2 window, std::vector<LaidOut>& out) {
    out.clear();
    std::vector<Canvas*> canvases;
    for (const auto& o : world.objects())
        if (o->activeInHierarchy() && !o->destroyed())
            if (auto c = o->getComponent<Canvas>(); c && c->enabled()) canvases.push_back(c.get());
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) {
        // A canvas inside another canvas's tree is drawn by that walk.
        bool nested = false;
        for (auto* p = c->object().parent(); p && !nested; p = p->parent()) nested = bool(p->getComponent<Canvas>());
        if (nested) continue;
        const CanvasScale s = canvasScale(c->referenceResolution, window);
        walk(c->object(), s.logical, s.factor, c->sortingOrder, out);
    }
}

} // namespace ui
