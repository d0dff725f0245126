// A button: clicks call the operations the scene binds, then the listeners added from code.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "ui/listeners.h"

namespace ui {

class Button : public engine::Component {
    CITYDRIVE_COMPONENT(Button)
public:
    std::vector<engine::Binding> onClick;
    bool interactable = true;
    // Keyboard and pad focus: the screen's main action takes the focus when it appears; the
    // cancel button is what the back key presses on a screen with no other way back.
    bool mainAction = false;
    bool cancel = false;
    Listeners<> listeners;

    // What a press does. False, doing nothing, when the button is not shown or not interactable.
    bool click();
    bool clickable() const { return isActiveAndEnabled() && interactable; }

    static void describe(engine::ComponentType<Button>& t) {
        t.field("onClick", &Button::onClick)
            .field("interactable", &Button::interactable)
            .field("mainAction", &Button::mainAction)
            .field("cancel", &Button::cancel);
    }
};

} // namespace ui
