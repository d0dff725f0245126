// The exit panel: the back key opens it (with an interstitial), a switch button opens and closes
// it, and its quit button ends the application.
#pragma once
#include <memory>

#include "engine/engine.h"
#include "ads/ClaseAnuncios.h"

class Salirdelaescena : public engine::Component {
    CITYDRIVE_COMPONENT(Salirdelaescena)
public:
    engine::Handle<engine::SceneObject> panelDeSalida;
    bool Cambio = false;
    std::shared_ptr<ClaseAnuncios> Anuncio2;

    void wakeUp() override;
    void tick() override;

    void MostrarAnuncio();
    void Salir();
    void Atras();

    static void describe(engine::ComponentType<Salirdelaescena>& t) {
        t.field("panelDeSalida", &Salirdelaescena::panelDeSalida)
            .expected("the panel that asks before leaving, shown by the back key")
            .field("Cambio", &Salirdelaescena::Cambio)
            .call("MostrarAnuncio", &Salirdelaescena::MostrarAnuncio)
            .call("Salir", &Salirdelaescena::Salir)
            .call("Atras", &Salirdelaescena::Atras);
    }
};
