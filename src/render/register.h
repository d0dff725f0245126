/*
 * Declares the function that adds the rendering and sound kinds to a registry.
 */
#pragma once
#include "engine/reflect.h"

namespace render {
void registerKinds(engine::ComponentRegistry& registry);
}
