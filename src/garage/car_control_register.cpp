/*
 * Registers CarUserControl alone, apart from the kinds registerGarageKinds adds.
 */
#include "garage/car_control_register.h"

#include "garage/CarUserControl.h"

void registerCarControlKinds(engine::ComponentRegistry& registry) { registry.add<CarUserControl>(); }
