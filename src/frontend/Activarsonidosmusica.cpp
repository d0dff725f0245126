#include "frontend/Activarsonidosmusica.h"

void Activarsonidosmusica::start() {
    log().info("Start");
    AS.clear();
    object().getComponentsInChildren(AS);
}

void Activarsonidosmusica::tick() {
    NombreDeEscena = scenes().activeName();
    if (NombreDeEscena != "Loading") return;
    // The first two are the music and the click sound.
    for (std::size_t i = 0; i < AS.size() && i < 2; ++i)
        if (AS[i]) AS[i]->setEnabled(false);
}
