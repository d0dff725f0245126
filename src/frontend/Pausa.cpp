#include "frontend/Pausa.h"

void Pausa::start() { time().setTimeScale(1.0f); }

void Pausa::Pausar() {
    const bool wasPaused = pausa;
    pausa = !pausa;
    time().setTimeScale(wasPaused ? 1.0f : 0.0f);
    if (PausaMenu) PausaMenu->setActive(pausa);
}

// The time scale is left as it is: the next scene's pause component resets it at its start.
void Pausa::CambioDeEscena(int numeroDeEscena) { scenes().load(numeroDeEscena); }
