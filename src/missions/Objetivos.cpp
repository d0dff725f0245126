/*
 * Reacts to the player's entry by raising completado, then schedules the object's destruction or,
 * if it also carries a Mision, hides its marker and trigger and starts the routine that restores
 * them.
 */
#include "missions/Objetivos.h"

#include "missions/Mision.h"
#include "missions/zone_parts.h"

void Objetivos::wakeUp() {
    // This name must match the one passed to startRoutine in triggerEnter.
    registerRoutine("ActivarMeshesObjetivo", [this] { return ActivarMeshesObjetivo(); });
}

void Objetivos::triggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    completado = true;
    if (!object().getComponent<Mision>()) {
        destroy(object(), kPlainObjectiveRemovedAfter);
        return;
    }
    showOwnMarkerAndTrigger(false);
    startRoutine("ActivarMeshesObjetivo");
}

engine::Routine Objetivos::ActivarMeshesObjetivo() {
    co_await engine::waitSeconds(kObjectiveZoneHiddenFor);
    showOwnMarkerAndTrigger(true);
    object().setActive(true);
}

void Objetivos::showOwnMarkerAndTrigger(bool on) {
    missions::setOwnMarker(object(), on);
    missions::setOwnTrigger(object(), on);
}
