/*
 * Looks the zones up by tag on every call, so a switch follows the current scene. Markers are
 * switched on child objects too, triggers only on the tagged object itself.
 */
#include "missions/Misioness.h"

#include "missions/zone_parts.h"

void Misioness::MeshActives(bool FalseDesactiva) {
    for (auto& zone : world().findAllWithTag("Mision")) missions::setZoneMarker(*zone, FalseDesactiva);
}

void Misioness::ColliderActives(bool FalseDesactiva) {
    for (auto& zone : world().findAllWithTag("Mision")) missions::setOwnTrigger(*zone, FalseDesactiva);
}

// As for Mision, a running mission keeps its zone.
bool Misioness::zoneDoneAfterMessage() const { return !misionaceptada && firstObjectiveReached(); }
