/*
 * Registers the HUD's component kinds by type, one add call per kind, so a further kind needs both
 * its header included here and its own add call.
 */
#include "hud/register.h"

#include "hud/MapInteraction.h"
#include "hud/MapMarker.h"
#include "hud/MiniMapConstantPosition.h"
#include "hud/ObjectiveArrow.h"
#include "hud/ObjectivesAtCamera.h"
#include "hud/RouteGuide.h"
#include "hud/VistasCamara.h"

void registerHudKinds(engine::ComponentRegistry& registry) {
    registry.add<ObjectivesAtCamera>();
    registry.add<MiniMapConstantPosition>();
    registry.add<MapInteraction>();
    registry.add<VistasCamara>();
    registry.add<ObjectiveArrow>();
    registry.add<RouteGuide>();
    registry.add<MapMarker>();
}
