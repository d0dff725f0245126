/*
 * Each press hands the flag's old value to both panels, flips it, then saves or restores the time
 * scale.
 */
#include "frontend/AbrirAjustes.h"

void AbrirAjustes::Opciones() {
    ajustes->setActive(!activarDesactivar);
    resto->setActive(activarDesactivar);
    activarDesactivar = !activarDesactivar;
    if (activarDesactivar) {
        escalaAntes = time().timeScale();
        time().setTimeScale(0.0f);
    } else {
        time().setTimeScale(escalaAntes);
    }
}
