// The mouse or a finger on the UI: the topmost shown element under a press takes it (an image
// covering a button shields it); the press goes to the control on that element or its nearest
// ancestor. A click is a release over the control that was pressed; sliders follow the drag.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "ui/canvas_layout.h"

namespace ui {

class Button;
class Toggle;
class Slider;

class Pointer {
public:
    // The element list of this frame (layoutCanvases); positions are window pixels.
    void setLayout(const std::vector<LaidOut>* layout) { layout_ = layout; }

    // Each returns true when the UI took the event (a control or a shielding element was hit).
    bool press(glm::vec2 p);
    bool move(glm::vec2 p);
    bool release(glm::vec2 p);

    // For the drawer's looks.
    engine::SceneObject* hovered() const { return hovered_.get(); }
    engine::SceneObject* pressed() const { return pressed_.get(); }

    // The control object under a point (nullptr for none), and whether anything shown is there.
    engine::SceneObject* controlAt(glm::vec2 p, bool* shielded = nullptr) const;

private:
    void dragSlider(Slider& s, glm::vec2 p) const;

    const std::vector<LaidOut>* layout_ = nullptr;
    engine::Handle<engine::SceneObject> hovered_, pressed_;
};

// True for an object that holds a control the pointer can press.
bool isControl(const engine::SceneObject& o);
// A control a finger aims at: shown (a greyed-out button too), but not a slider that only shows a level.
bool isShownControl(const engine::SceneObject& o);

} // namespace ui
