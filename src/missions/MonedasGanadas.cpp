/*
 * Works as three states, one handled per tick: look for an objective, watch it until it is
 * completed, then show the reward until the time is up. Once the completed objective is gone, obj
 * tests false and the search resumes after the counter.
 */
#include "missions/MonedasGanadas.h"

#include <string>

#include "missions/Mision.h"
#include "missions/zone_parts.h"

void MonedasGanadas::tick() {
    if (contador) showCounter();
    else if (!obj) lookForObjective();
    else watchObjective();
}

void MonedasGanadas::showCounter() {
    missions::setText(texto, "+" + std::to_string(monedas));
    const float before = tiempo;
    tiempo += time().deltaTime();
    // True only on the tick that crosses 0.6 s: going from 0.59 to 0.61 plays the jingle, from
    // 0.61 to 0.63 does not.
    if (sonido && before < kJingleAfter && tiempo >= kJingleAfter) sonido->play();
    if (tiempo < static_cast<float>(tiempoMax)) return;
    missions::setText(texto, "");
    contador = false;
    tiempo = 0.0f;
    missions::setActive(Copa, false);
}

void MonedasGanadas::lookForObjective() {
    auto tagged = world().findWithTag("ObjetivoMision");
    if (!tagged) return;
    if (auto mision = tagged->getComponent<Mision>()) {
        obj = mision->objetivo ? mision->objetivo->getComponent<Objetivos>() : engine::Handle<Objetivos>();
    } else {
        obj = tagged->getComponent<Objetivos>();
    }
}

void MonedasGanadas::watchObjective() {
    if (auto reward = obj->object().getComponent<ConseguirMonedas>()) cm = reward;
    if (!obj->completado || cm.empty()) return;
    monedas = cm.data().recompensa; // still readable once the rewarded objective is gone
    contador = true;
    missions::setActive(Copa, true);
}
