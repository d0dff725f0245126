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
    Listeners<> listeners;

    // What a press does. False, doing nothing, when the button is not shown or not interactable.
    bool click();
    bool clickable() const { return isActiveAndEnabled() && interactable; }

    static void describe(engine::ComponentType<Button>& t) {
        t.field("onClick", &Button::onClick).field("interactable", &Button::interactable);
    }
};

} // namespace ui
