/*
 * The press checks that it is allowed, then uses the setter, which stores the state before
 * handlers run.
 */
#include "ui/toggle.h"

#include "ui/detail/bindings.h"

namespace ui {

void Toggle::setIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    runBindings(world(), onValueChanged);
    listeners.fire(on);
}

bool Toggle::press() {
    if (!isActiveAndEnabled() || !interactable) return false;
    setIsOn(!isOn);
    return true;
}

} // namespace ui
