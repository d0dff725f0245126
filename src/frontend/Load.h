// The loading screen's interstitial: requested at start, shown once 2.7 s later if it has loaded
// by then; the city load does not wait for it.
#pragma once
#include <memory>

#include "engine/engine.h"
#include "ads/ClaseAnuncios.h"
#include "state/DineroActual.h"

class Load : public engine::Component {
    CITYDRIVE_COMPONENT(Load)
public:
    std::shared_ptr<platform::InterstitialAd> Anuncio1; // unused
    std::shared_ptr<ClaseAnuncios> ca;
    engine::Handle<DineroActual> dinero; // never assigned: the wrapper gets no wallet
    float Tiempo = 0.0f;
    int Contador = 0;

    static constexpr float kAdAfter = 2.7f;

    void start() override;
    void tick() override;

    void LlamarAnuncio();

    static void describe(engine::ComponentType<Load>& t) {
        t.field("Tiempo", &Load::Tiempo).field("Contador", &Load::Contador);
    }
};
