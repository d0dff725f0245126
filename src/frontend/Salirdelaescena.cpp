#include "frontend/Salirdelaescena.h"

#include "platform/app_control.h"

void Salirdelaescena::wakeUp() {
    Anuncio2 = ClaseAnuncios::create(world(), nullptr);
    Anuncio2->InitAds();
    Anuncio2->PedirInterstitial();
}

void Salirdelaescena::tick() {
    // The switch follows the panel the back key opened, so the panel's Back (Atras) closes it at
    // the first press; left alone, that press would only set the switch and the panel would stay.
    if (input().keyDown("back") && panelDeSalida) {
        MostrarAnuncio();
        panelDeSalida->setActive(true);
        Cambio = true;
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
