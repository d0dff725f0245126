/*
 * Declares the function that adds the state component kinds to a registry.
 */
#pragma once
#include "engine/reflect.h"

void registerStateKinds(engine::ComponentRegistry& registry);
