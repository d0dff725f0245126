// Runs the operations a scene binds to a control.
#pragma once
#include <vector>

#include "engine/engine.h"

namespace ui {

void runBindings(engine::World& world, const std::vector<engine::Binding>& bindings);

} // namespace ui
