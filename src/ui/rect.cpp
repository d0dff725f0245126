/*
 * Computes a rectangle from its parent's, recursively up the tree; a parent object without a Rect
 * counts as the whole screen.
 */
#include "ui/rect.h"

namespace ui {

Rect::Box Rect::resolve(glm::vec2 screen) const {
    Box parent{0, 0, screen.x, screen.y};
    if (engine::SceneObject* p = object().parent())
        if (auto pr = p->getComponent<Rect>()) parent = pr->resolve(screen);
    // y grows upward in layout terms (anchor 1 = top), downward on screen.
    const float left = parent.x + parent.w * anchorMin.x;
    const float right = parent.x + parent.w * anchorMax.x;
    const float bottom = parent.y + parent.h * (1.0f - anchorMin.y);
    const float top = parent.y + parent.h * (1.0f - anchorMax.y);
    // Size is added to the anchors' span: anchors 0 and 1 across 1280 with size -20 give a width
    // of 1260.
    const float w = (right - left) + size.x;
    const float h = (bottom - top) + size.y;
    const float pivotX = left + (right - left) * pivot.x + position.x;
    const float pivotY = bottom - (bottom - top) * pivot.y - position.y;
    return {pivotX - w * pivot.x, pivotY - h * (1.0f - pivot.y), w, h};
}

} // namespace ui
