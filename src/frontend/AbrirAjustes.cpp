/*
 * Shows one of two panels, hides the other and flips the flag.
 */
#include "frontend/AbrirAjustes.h"

void AbrirAjustes::Opciones() {
    ajustes->setActive(!activarDesactivar);
    resto->setActive(activarDesactivar);
    activarDesactivar = !activarDesactivar;
}
