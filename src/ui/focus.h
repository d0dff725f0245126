// Keyboard and gamepad focus over the UI: one control of the shown canvases is focused, the
// arrow keys (or a pad's D-pad and stick) move it to the nearest control in that direction, Tab
// steps through them in reading order, a press clicks it, left/right move a focused slider.
// Only controls a player could reach are focusable: shown, interactable and not covered at their
// centre. A shown panel (a control under an element with an image of its own) holds the focus
// until it closes. A screen starts on its main action, and a main action that appears takes the
// focus.
#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "ui/canvas_layout.h"
#include "ui/pointer.h"

namespace ui {

enum class FocusMove { Up, Down, Left, Right };

class Focus {
public:
    // The element list of this frame (layoutCanvases), window pixels.
    void setLayout(const std::vector<LaidOut>* layout) { layout_ = layout; }

    // Once a frame after the layout: drops a focus that went away and takes a new main action.
    void update();

    engine::SceneObject* focused() const { return focused_.get(); }
    // Where the focused control lies (window pixels); zero size without a focus.
    glm::vec4 focusedBox() const;
    // True while a panel holds the focus (the game's steering keys then move the focus).
    bool panelShown() const { return panelShown_; }

    bool move(FocusMove direction);
    bool next(bool backwards = false);
    // Clicks the focused button or flips the focused toggle. False without one.
    bool press();
    // Moves a focused slider by steps (a tenth of its range, or one for whole numbers).
    // False when the focus is not on a slider.
    bool adjust(int steps);
    void focus(engine::SceneObject* control);

private:
    struct Candidate {
        engine::SceneObject* object;
        glm::vec4 box;
        bool inPanel;
        bool mainAction;
    };
    void collect(std::vector<Candidate>& out) const;
    const Candidate* find(const std::vector<Candidate>& list, const engine::SceneObject* o) const;

    const std::vector<LaidOut>* layout_ = nullptr;
    Pointer probe_;
    engine::Handle<engine::SceneObject> focused_;
    std::vector<engine::Handle<engine::SceneObject>> mainActionsShown_, mainsNow_;
    std::vector<Candidate> candidates_;
    bool panelShown_ = false;
};

// Clicks the shown, interactable button whose click calls the operation `call` (one not covered
// by anything first). False when there is none.
bool pressButtonCalling(const std::vector<LaidOut>& layout, std::string_view call);
// The shown button marked as the screen's way back, if any; false without one.
bool pressCancelButton(const std::vector<LaidOut>& layout);

} // namespace ui
