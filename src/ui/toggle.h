// An on/off switch. Any change of state, from the player or from code, fires the change event;
// setting the state it already has fires nothing.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "ui/listeners.h"

namespace ui {

class Toggle : public engine::Component {
    CITYDRIVE_COMPONENT(Toggle)
public:
    bool isOn = true;
    std::vector<engine::Binding> onValueChanged;
    bool interactable = true;
    Listeners<bool> listeners;

    void setIsOn(bool on);
    // A player's press: flips the state. False when the toggle is not shown.
    bool press();

    static void describe(engine::ComponentType<Toggle>& t) {
        t.field("isOn", &Toggle::isOn)
            .field("onValueChanged", &Toggle::onValueChanged)
            .field("interactable", &Toggle::interactable);
    }
};

} // namespace ui
