/*
 * Creates and initialises the ad wrapper in wakeUp, so that start can already request the banner
 * through it.
 */
#include "frontend/MenuPricipal.h"

void MenuPricipal::wakeUp() {
    ca = ClaseAnuncios::create(world(), dinero.get());
    ca->InitAds();
}

void MenuPricipal::start() {
    if (ca) ca->PedirBanner();
}

void MenuPricipal::DestroyBanner() {
    if (ca) ca->DestruirBanner();
}

void MenuPricipal::AJugar() { scenes().load("MenuMejoras"); }
