// The screen rectangle of a UI object, laid out against its canvas's reference resolution
// (1280×720): anchors and pivot in 0..1 of the parent rectangle, position and size in pixels.
#pragma once
#include <glm/glm.hpp>

#include "engine/engine.h"

namespace ui {

class Rect : public engine::Component {
    CITYDRIVE_COMPONENT(Rect)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f, 0.0f}; // of the pivot, from the anchors' reference point
    glm::vec2 size{100.0f, 30.0f};

    struct Box {
        float x, y, w, h; // pixels of the reference resolution, from the top-left corner
        bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };
    // Where this rectangle lies on a screen of the given size (the canvas' reference size).
    Box resolve(glm::vec2 screen) const;

    static void describe(engine::ComponentType<Rect>& t) {
        t.field("anchorMin", &Rect::anchorMin)
            .field("anchorMax", &Rect::anchorMax)
            .field("pivot", &Rect::pivot)
            .field("position", &Rect::position)
            .field("size", &Rect::size);
    }
};

} // namespace ui
