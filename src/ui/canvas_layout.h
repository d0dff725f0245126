// Where the UI lies in a window: every shown element of the active canvases with its rectangle
// in window pixels, in drawing order (canvases by sorting order, then each canvas's tree depth
// first). The drawer paints this list front to back and the pointer searches it back to front.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "ui/rect.h"

namespace ui {

class Canvas;

// Reference pixels to window pixels: the canvas keeps its aspect and fits the window's smaller
// side; anchors stretch over the rest.
struct CanvasScale {
    float factor = 1.0f;
    glm::vec2 logical{1280.0f, 720.0f}; // the window's size in reference pixels
};
CanvasScale canvasScale(glm::vec2 reference, glm::vec2 window);

struct LaidOut {
    engine::SceneObject* object;
    glm::vec4 box; // window pixels: x, y from the top-left, w, h
    float scale;   // window pixels per reference pixel
    int canvasOrder;
};

// The least a control measures each way to be hit by a thumb, in points (the window's coordinates,
// CSS pixels in a browser): Apple's 44 pt, near Material's 48 dp.
constexpr float kThumbTarget = 44.0f;

// With minimumTarget (window pixels), every control smaller than that is laid out (pressed and
// drawn) that large about its centre; its texts and icons keep their places.
void layoutCanvases(engine::World& world, glm::vec2 window, std::vector<LaidOut>& out, float minimumTarget = 0.0f);

} // namespace ui
