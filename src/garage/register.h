/*
 * Declares the call that registers the garage's kinds, CarUserControl excepted.
 */
#pragma once
#include "engine/reflect.h"

void registerGarageKinds(engine::ComponentRegistry& registry);
