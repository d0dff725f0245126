// Adds the front end's component kinds (scene flow, panels, sound, music, rating) to a registry.
#pragma once
#include "engine/reflect.h"

void registerFrontendKinds(engine::ComponentRegistry& registry);
