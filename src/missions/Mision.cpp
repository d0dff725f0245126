#include "missions/Mision.h"

#include "missions/zone_parts.h"

void Mision::GetColliders() {
    colliders = world().findAllWithTag("Mision");
    MisionColliders.clear();
    for (auto& zone : colliders) MisionColliders.push_back(zone->getComponent<engine::Collider>());
}

void Mision::MesheActives(bool FalseDesactiva) {
    for (auto& zone : world().findAllWithTag("Mision")) missions::setZoneMarker(*zone, FalseDesactiva);
}

void Mision::ColliderActives(bool FalseDesactiva) {
    for (auto& collider : MisionColliders)
        if (collider) collider->setEnabled(FalseDesactiva);
}

// One listener per showing of the button: the player waiting in the zone sends a stay call every
// physics step, and adding one each time would grow the button's list without end.
void Mision::offerButton() {
    if (acceptListener_ && listenedButton_ == Boton) return;
    engine::Handle<Mision> self(this);
    acceptListener_ = Boton->listeners.add([self] {
        if (self) self.get()->AcceptMision();
    });
    listenedButton_ = Boton;
}

void Mision::withdrawButton() {
    if (acceptListener_ && listenedButton_) listenedButton_->listeners.remove(*acceptListener_);
    acceptListener_.reset();
    listenedButton_.reset();
}

// Removal waits for the mission to be over: a mission still running towards its second
// objective keeps its zone, or nothing would be left to finish it.
bool Mision::zoneDoneAfterMessage() const {
    const bool secondReached = _SegundaMision && _SegundaMision->completado;
    return !misionaceptada && (secondReached || firstObjectiveReached());
}
