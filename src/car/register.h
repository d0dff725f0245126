// Adds the player car control kind to a registry, for scenes and scenarios.
#pragma once
#include "engine/reflect.h"

void registerCarKinds(engine::ComponentRegistry& registry);
