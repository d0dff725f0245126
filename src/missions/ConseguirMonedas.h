// An objective's coin reward: paid into the scene's wallet once the objective is reached, after
// which the objective is removed, so it pays exactly once.
#pragma once
#include "engine/engine.h"
#include "missions/Objetivos.h"
#include "state/DineroActual.h"

class ConseguirMonedas : public engine::Component {
    CITYDRIVE_COMPONENT(ConseguirMonedas)
public:
    engine::Handle<DineroActual> _dineroActual;
    engine::Handle<Objetivos> objetivos;
    int recompensa = 0;

    void start() override;
    void tick() override;

    static void describe(engine::ComponentType<ConseguirMonedas>& t) {
        t.field("recompensa", &ConseguirMonedas::recompensa).atLeast(0);
    }
};
