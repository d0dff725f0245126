// The coins-won counter on the HUD: watches the running objective and, once it is reached,
// shows "+" and the reward for 5 s, with an optional trophy and the coins' jingle.
#pragma once
#include "engine/audio.h"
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
    // The coins' jingle, a moment after the counter shows (after the mission's own sting).
    engine::Handle<engine::AudioSource> sonido;
    static constexpr float kJingleAfter = 0.6f;

    void tick() override;

    static void describe(engine::ComponentType<MonedasGanadas>& t) {
        t.field("obj", &MonedasGanadas::obj)
            .field("cm", &MonedasGanadas::cm)
            .field("texto", &MonedasGanadas::texto)
            .expected("the label that shows the coins won")
            .field("tiempo", &MonedasGanadas::tiempo)
            .field("tiempoMax", &MonedasGanadas::tiempoMax)
            .field("monedas", &MonedasGanadas::monedas)
            .field("contador", &MonedasGanadas::contador)
            .field("Copa", &MonedasGanadas::Copa)
            .expected("the trophy shown while the coins won are on screen");
        t.field("sonido", &MonedasGanadas::sonido);
    }

private:
    void showCounter();
    void lookForObjective();
    void watchObjective();
};
