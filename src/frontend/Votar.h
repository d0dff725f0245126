// The rating panel: keeps the game paused while it is up; "yes" ends the asking for good and,
// with a rating above 6, opens the store page; "no" lets the game ask again later.
#pragma once
#include "engine/engine.h"
#include "frontend/ActivarVotacion.h"
#include "ui/ui.h"

class Votar : public engine::Component {
    CITYDRIVE_COMPONENT(Votar)
public:
    engine::Handle<ui::Slider> barraDeVoto;
    engine::Handle<engine::SceneObject> LasGracias;
    engine::Handle<engine::SceneObject> Votacion;
    engine::Handle<ActivarVotacion> av; // unused
    float Votado = 0.0f;

    static constexpr float kStoreVoteAbove = 6.0f;

    void start() override;
    void tick() override;

    void Si();
    void No();
    void DesactivarGracias();

    static void describe(engine::ComponentType<Votar>& t) {
        t.field("LasGracias", &Votar::LasGracias)
            .required("the thank-you panel shown after a rating")
            .field("Votacion", &Votar::Votacion)
            .required("the rating panel it closes")
            .field("av", &Votar::av)
            .field("Votado", &Votar::Votado)
            .call("Si", &Votar::Si)
            .call("No", &Votar::No)
            .call("DesactivarGracias", &Votar::DesactivarGracias);
    }

private:
    void leerBarra();
};
