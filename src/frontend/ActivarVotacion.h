// Watches the completed-mission count and brings up the rating panel 2 s (game time) after the
// count reaches 2, 4, 6 or 8 while the player has not answered; "x" resets both counters.
#pragma once
#include "engine/engine.h"
#include "missions/GuardarMisiones.h"

class ActivarVotacion : public engine::Component {
    CITYDRIVE_COMPONENT(ActivarVotacion)
public:
    engine::Handle<engine::SceneObject> PanelVotacion;
    // The mission progress record on this object; nothing reads it.
    engine::Handle<GuardarMisiones> gm;
    float tiempo = 0.0f;
    int tiempoMax = 2;
    int numeroDeMisionesCompletadas = 0;
    int HaVotado = 0;

    void start() override;
    void tick() override;

    // 2, 4, 6 or 8.
    static bool cuentaConVotacion(int misionesCompletadas);

    static void describe(engine::ComponentType<ActivarVotacion>& t) {
        t.field("PanelVotacion", &ActivarVotacion::PanelVotacion)
            .required("the rating panel it shows after a number of missions")
            .field("tiempo", &ActivarVotacion::tiempo)
            .field("tiempoMax", &ActivarVotacion::tiempoMax)
            .field("numeroDeMisionesCompletadas", &ActivarVotacion::numeroDeMisionesCompletadas)
            .field("HaVotado", &ActivarVotacion::HaVotado);
    }
};
