/*
 * Declares the one call that adds the physics components to a registry.
 */
#pragma once
#include "engine/reflect.h"

namespace physics {
void registerKinds(engine::ComponentRegistry& registry);
}
