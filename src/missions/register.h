// Adds every mission component kind to a registry, for scenes and scenarios.
#pragma once
#include "engine/reflect.h"

void registerMissionsKinds(engine::ComponentRegistry& registry);
