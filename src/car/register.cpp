/*
 * Adds CarUserControl to the registry the caller passes in.
 */
#include "car/register.h"

#include "car/CarUserControl.h"

void registerCarKinds(engine::ComponentRegistry& registry) { registry.add<CarUserControl>(); }
