/*
 * Declares the call that adds rendering and sound kinds to a registry.
 */
#pragma once
#include "engine/reflect.h"

namespace render {
void registerRenderKinds(engine::ComponentRegistry& registry);
}
