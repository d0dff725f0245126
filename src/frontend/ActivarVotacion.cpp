#include "frontend/ActivarVotacion.h"

#include "state/save_keys.h"

bool ActivarVotacion::cuentaConVotacion(int n) { return n == 2 || n == 4 || n == 6 || n == 8; }

void ActivarVotacion::start() {
    gm = object().getComponent<GuardarMisiones>();
    // Written back unchanged, so both keys exist from now on.
    numeroDeMisionesCompletadas = prefs().readInt(state::kMisionesCompletadas);
    prefs().writeInt(state::kMisionesCompletadas, numeroDeMisionesCompletadas);
    HaVotado = prefs().readInt(state::kVotado);
    prefs().writeInt(state::kVotado, HaVotado);
}

void ActivarVotacion::tick() {
    numeroDeMisionesCompletadas = prefs().readInt(state::kMisionesCompletadas);
    HaVotado = prefs().readInt(state::kVotado);
    if (cuentaConVotacion(numeroDeMisionesCompletadas) && HaVotado == 0) {
        // Time left over from an earlier due period carries on; only showing the panel resets it.
        tiempo += time().deltaTime();
        if (tiempo >= static_cast<float>(tiempoMax)) {
            PanelVotacion->setActive(true);
            tiempo = 0.0f;
        }
    }
    if (input().keyDown("x")) {
        numeroDeMisionesCompletadas = 0;
        prefs().writeInt(state::kMisionesCompletadas, 0);
        prefs().writeInt(state::kVotado, 0);
    }
}
