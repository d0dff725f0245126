/*
 * Adds nine component types to the registry it is given, one line for each, so a new kind needs
 * its own line here. WheelInstance has none because it is a field value, not a component.
 */
#include "ai/register.h"

#include "ai/AIPositionController.h"
#include "ai/CarLights.h"
#include "ai/CarPropEngine.h"
#include "ai/GeneralRotation.h"
#include "ai/GiroEfecto.h"
#include "ai/MaxSpeedLimiter.h"
#include "ai/Pathh.h"
#include "ai/UVScroller_C.h"
#include "ai/WheelMeshes.h"

void registerAiKinds(engine::ComponentRegistry& registry) {
    registry.add<CarPropEngine>();
    registry.add<Pathh>();
    registry.add<AIPositionController>();
    registry.add<MaxSpeedLimiter>();
    registry.add<WheelMeshes>();
    registry.add<CarLights>();
    registry.add<GeneralRotation>();
    registry.add<GiroEfecto>();
    registry.add<UVScroller_C>();
}
