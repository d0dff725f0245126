/*
 * Enters the seven UI component types into the given registry; a new kind needs its own line.
 */
#include "ui/register.h"

#include "ui/ui.h"

namespace ui {

void registerUiKinds(engine::ComponentRegistry& registry) {
    registry.add<Canvas>();
    registry.add<Rect>();
    registry.add<TextLabel>();
    registry.add<Image>();
    registry.add<Button>();
    registry.add<Toggle>();
    registry.add<Slider>();
}

} // namespace ui
