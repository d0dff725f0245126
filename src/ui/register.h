/*
 * Declares the one call that enters the UI components into a registry.
 */
#pragma once
#include "engine/reflect.h"

namespace ui {
void registerUiKinds(engine::ComponentRegistry& registry);
}
