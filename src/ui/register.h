/*
 * Declares the call that adds the UI components to a registry.
 */
#pragma once
#include "engine/reflect.h"

namespace ui {
void registerKinds(engine::ComponentRegistry& registry);
}
