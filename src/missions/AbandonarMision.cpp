/*
 * Shows or hides the abandon button on every tick from a fresh search of the tagged zones, and on
 * a press fails the accepted missions. The press gathers the zones again, starts each accepted
 * mission's failure routine on this component and then its own label routine, which is found by
 * the name wakeUp registers.
 */
#include "missions/AbandonarMision.h"

#include "missions/zone_parts.h"

void AbandonarMision::wakeUp() {
    registerRoutine("MisionFallida", [this] { return MisionFallida(); });
}

void AbandonarMision::start() {
    if (boton) boton->object().setActive(false);
}

void AbandonarMision::tick() { BuscarMisionActiva(); }

void AbandonarMision::gatherMissions() {
    _mision.clear();
    zones_.clear();
    world().findAllWithTag("Mision", zones_);
    for (auto& zone : zones_)
        if (auto m = zone->getComponent<Mision>()) _mision.push_back(m);
}

void AbandonarMision::BuscarMisionActiva() {
    if (!boton) return;
    boton->object().setActive(false);
    gatherMissions();
    for (auto& m : _mision)
        if (m && m->misionaceptada) boton->object().setActive(true);
}

void AbandonarMision::AbandonarLaMision() {
    gatherMissions();
    for (auto& m : _mision) {
        if (!m) continue;
        if (m->misionaceptada) {
            startRoutine(m->Misionfallida());
            startRoutine("MisionFallida");
        }
        if (m->_SegundaMision) sendBackToFirstObjective(*m);
    }
}

// Without the reset, firstObjectiveReached would still hold when the mission is accepted again,
// and the run would skip straight to the second objective.
void AbandonarMision::sendBackToFirstObjective(Mision& mision) {
    log().info("Existe una segunda mision");
    if (!mision.objetivo) return;
    if (auto first = mision.objetivo->getComponent<Objetivos>()) first->completado = false;
}

engine::Routine AbandonarMision::MisionFallida() {
    missions::setFontSize(_misionfallida, kMessageFontSize);
    missions::setText(_misionfallida, kMessage);
    co_await engine::waitSeconds(kMessageShownFor);
    missions::setFontSize(_misionfallida, kRestoredFontSize);
    missions::setText(_misionfallida, "");
}
