/*
 * Makes CarUserControl known to the registry it is given.
 */
#include "car/register.h"

#include "car/CarUserControl.h"

void registerCarControlKinds(engine::ComponentRegistry& registry) { registry.add<CarUserControl>(); }
