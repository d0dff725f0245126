/*
 * Adds up frame time and shows the interstitial on the first tick past kAdAfter; setting Contador
 * to 1 keeps later ticks from asking again.
 */
#include "frontend/Load.h"

void Load::start() {
    ca = ClaseAnuncios::create(world(), dinero.get());
    ca->InitAds();
    ca->PedirInterstitial();
}

void Load::tick() {
    Tiempo += time().deltaTime();
    LlamarAnuncio();
}

void Load::LlamarAnuncio() {
    if (Tiempo > kAdAfter && Contador == 0) {
        Contador = 1;
        log().info("Contador 2 seg y show");
        if (ca) ca->InterstitialShow();
    }
}
