// Adds the HUD's component kinds (objective pointer, minimap, camera views) to a registry.
#pragma once
#include "engine/reflect.h"

void registerHudKinds(engine::ComponentRegistry& registry);
