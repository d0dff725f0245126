#include "frontend/AnuncioStart.h"

void AnuncioStart::start() {
    texto = object().getComponent<ui::TextLabel>();
    ca = ClaseAnuncios::create(world(), nullptr);
    ca->InitAds();
    ca->PedirInterstitial();
}

void AnuncioStart::tick() {
    tiempo += time().deltaTime();
    // Strict bounds: on a tick at exactly 0.5, 1 or 1.5 s the text stays as it was.
    if (tiempo >= static_cast<float>(tiempoMax)) {
        texto->text = "";
        BotonStart->setActive(true);
    }
    if (tiempo > 0.5f && tiempo < 1.0f) texto->text = "Loading.";
    if (tiempo > 1.0f && tiempo < 1.5f) texto->text = "Loading..";
    if (tiempo > 1.5f && tiempo < 2.0f) texto->text = "Loading...";
}

void AnuncioStart::MostrarAnuncio() {
    if (ca) ca->InterstitialShow();
}
