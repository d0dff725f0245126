// The start-up splash: "Loading." to "Loading..." over two seconds, then the start button; it
// also requests the interstitial a title-scene button may show.
#pragma once
#include <memory>

#include "engine/engine.h"
#include "ads/ClaseAnuncios.h"
#include "ui/ui.h"

class AnuncioStart : public engine::Component {
    CITYDRIVE_COMPONENT(AnuncioStart)
public:
    engine::Handle<engine::SceneObject> BotonStart;
    engine::Handle<ui::TextLabel> texto;
    std::shared_ptr<ClaseAnuncios> ca;
    float tiempo = 0.0f;
    int tiempoMax = 2;

    void start() override;
    void tick() override;

    void MostrarAnuncio();

    static void describe(engine::ComponentType<AnuncioStart>& t) {
        t.field("BotonStart", &AnuncioStart::BotonStart)
            .required("the start button, shown once loading is done")
            .field("tiempo", &AnuncioStart::tiempo)
            .field("tiempoMax", &AnuncioStart::tiempoMax)
            .call("MostrarAnuncio", &AnuncioStart::MostrarAnuncio);
    }
};
