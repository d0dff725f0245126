// A screen-space canvas: the root of a tree of UI objects, laid out against 1280×720 and scaled
// to the window.
#pragma once
#include <glm/glm.hpp>

#include "engine/engine.h"

namespace ui {

class Canvas : public engine::Component {
    CITYDRIVE_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{1280.0f, 720.0f};
    int sortingOrder = 0;

    static void describe(engine::ComponentType<Canvas>& t) {
        t.field("referenceResolution", &Canvas::referenceResolution).field("sortingOrder", &Canvas::sortingOrder);
    }
};

} // namespace ui
