// The one place that lists every component kind the game knows, by the name scene files use.
#pragma once
#include "engine/reflect.h"

namespace app {

// Adds every engine, UI, render, physics and game kind.
void registerComponentKinds(engine::ComponentRegistry& registry);

} // namespace app
