/*
 * Turns a press into calls, refusing it before anything runs.
 */
#include "ui/button.h"

#include "ui/detail/bindings.h"

namespace ui {

bool Button::click() {
    if (!clickable()) return false;
    runBindings(world(), onClick);
    listeners.fire();
    return true;
}

} // namespace ui
