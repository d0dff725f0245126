// The coins-won counter on the HUD: watches the running objective and, once it is reached,
// shows "+" and the reward for 5 s, with an optional trophy.
#pragma once
#include "engine/engine.h"
#include "missions/ConseguirMonedas.h"
#include "missions/Objetivos.h"
#include "ui/ui.h"

class MonedasGanadas : public engine::Component {
    CITYDRIVE_COMPONENT(MonedasGanadas)
public:
    engine::Handle<Objetivos> obj;
    engine::Handle<ConseguirMonedas> cm;
    engine::Handle<ui::TextLabel> texto;
    float tiempo = 0.0f;
    int tiempoMax = 5;
    int monedas = 0;
    bool contador = false;
    engine::Handle<engine::SceneObject> Copa;

    void tick() override;

    static void describe(engine::ComponentType<MonedasGanadas>& t) {
        t.field("obj", &MonedasGanadas::obj)
            .field("cm", &MonedasGanadas::cm)
            .field("texto", &MonedasGanadas::texto).expected("the label that shows the coins won")
            .field("tiempo", &MonedasGanadas::tiempo)
            .field("tiempoMax", &MonedasGanadas::tiempoMax)
            .field("monedas", &MonedasGanadas::monedas)
            .field("contador", &MonedasGanadas::contador)
            .field("Copa", &MonedasGanadas::Copa).expected("the trophy shown while the coins won are on screen");
    }

private:
    void showCounter();
    void lookForObjective();
    void watchObjective();
};
