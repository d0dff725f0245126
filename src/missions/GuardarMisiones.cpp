/*
 * Keeps a stored flag and a field for each mission and uses them to switch off finished zones.
 * Start clears the flags if the first-entry marker is 0, then loads them; a finished mission is
 * written straight to the store and flushed. Two tables of member pointers let the loops treat the
 * numbered fields as arrays.
 */
#include "missions/GuardarMisiones.h"

#include <string>

#include "missions/Mision.h"
#include "state/save_keys.h"

// Entry k here and entry k in kRecords must belong to the same mission, since loading uses one
// index for both.
const std::array<engine::Handle<Mision> GuardarMisiones::*, GuardarMisiones::kMissions> GuardarMisiones::kSlots = {
    &GuardarMisiones::mis0, &GuardarMisiones::mis1, &GuardarMisiones::mis2, &GuardarMisiones::mis3,
    &GuardarMisiones::mis4, &GuardarMisiones::mis5, &GuardarMisiones::mis6, &GuardarMisiones::mis7,
    &GuardarMisiones::mis8, &GuardarMisiones::mis9, &GuardarMisiones::mis10};

const std::array<int GuardarMisiones::*, GuardarMisiones::kMissions> GuardarMisiones::kRecords = {
    &GuardarMisiones::Mision0, &GuardarMisiones::Mision1, &GuardarMisiones::Mision2, &GuardarMisiones::Mision3,
    &GuardarMisiones::Mision4, &GuardarMisiones::Mision5, &GuardarMisiones::Mision6, &GuardarMisiones::Mision7,
    &GuardarMisiones::Mision8, &GuardarMisiones::Mision9, &GuardarMisiones::Mision10};

void GuardarMisiones::describe(engine::ComponentType<GuardarMisiones>& t) {
    for (int k = 0; k < kMissions; ++k) t.field("mis" + std::to_string(k), kSlots[k]);
    t.field("Solounavez", &GuardarMisiones::Solounavez);
    for (int k = 0; k < kMissions; ++k) t.field("Mision" + std::to_string(k), kRecords[k]);
    t.call("GuardarLaMision", &GuardarMisiones::GuardarLaMision)
        .call("CargarLasMisiones", &GuardarMisiones::CargarLasMisiones)
        .call("ResetearMisiones", &GuardarMisiones::ResetearMisiones);
}

void GuardarMisiones::start() {
    Solounavez = prefs().readInt(state::kEntraUnaVez);
    if (Solounavez == 0) {
        // Has to precede the load below, or flags left in the store would switch zones off on a
        // first entry.
        ResetearMisiones();
        Solounavez = 1;
        prefs().writeInt(state::kEntraUnaVez, 1);
    }
    CargarLasMisiones();
}

void GuardarMisiones::tick() {
    if (input().keyDown("v")) ResetearMisiones();
}

void GuardarMisiones::GuardarLaMision(int numeroDelamision) {
    // A number outside 0 to 10 stores no flag, though the flush still happens. The matching field
    // keeps its old value until the next load.
    if (numeroDelamision >= 0 && numeroDelamision < kMissions) prefs().writeInt(state::missionKey(numeroDelamision), 1);
    prefs().flush();
}

void GuardarMisiones::CargarLasMisiones() {
    for (int k = 0; k < kMissions; ++k) this->*kRecords[k] = prefs().readInt(state::missionKey(k));
    for (int k = 0; k < kMissions; ++k) {
        const engine::Handle<Mision>& slot = this->*kSlots[k];
        // Zones are only ever switched off here: a flag back at 0 does not reactivate a zone that
        // is already inactive.
        if (this->*kRecords[k] == 1 && slot) slot->object().setActive(false);
    }
}

void GuardarMisiones::ResetearMisiones() {
    for (int k = 0; k < kMissions; ++k) prefs().writeInt(state::missionKey(k), 0);
    CargarLasMisiones();
}
