/*
 * Declares the call that adds the AI component types to a registry.
 */
#pragma once
#include "engine/reflect.h"

void registerAiKinds(engine::ComponentRegistry& registry);
