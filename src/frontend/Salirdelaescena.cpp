#include "frontend/Salirdelaescena.h"

#include "platform/app_control.h"

void Salirdelaescena::wakeUp() {
    Anuncio2 = ClaseAnuncios::create(world(), nullptr);
    Anuncio2->InitAds();
    Anuncio2->PedirInterstitial();
}

void Salirdelaescena::tick() {
    // The switch is left alone here, so the next Atras after the back key keeps the panel open.
    if (input().keyDown("back") && panelDeSalida) {
        MostrarAnuncio();
        panelDeSalida->setActive(true);
    }
}

void Salirdelaescena::MostrarAnuncio() {
    if (Anuncio2) Anuncio2->InterstitialShow();
}

void Salirdelaescena::Salir() {
    if (auto* app = world().findService<platform::AppControl>()) app->quit();
    else log().warning("quit asked for, but this world has no app control");
}

void Salirdelaescena::Atras() {
    const bool antes = Cambio;
    Cambio = !Cambio;
    if (panelDeSalida) panelDeSalida->setActive(!antes);
}
