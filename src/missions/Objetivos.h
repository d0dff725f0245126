// A mission's objective: raises `completado` when the player's car drives in. A plain objective
// then goes away; an objective that is also a mission zone hides for a while and comes back.
#pragma once
#include "engine/engine.h"

class Objetivos : public engine::Component {
    CITYDRIVE_COMPONENT(Objetivos)
public:
    bool completado = false;

    engine::Routine ActivarMeshesObjetivo();

    void wakeUp() override;
    void triggerEnter(engine::Collider& other) override;

    static constexpr float kPlainObjectiveRemovedAfter = 0.1f;
    static constexpr float kObjectiveZoneHiddenFor = 2.5f;

    static void describe(engine::ComponentType<Objetivos>& t) { t.field("completado", &Objetivos::completado); }

private:
    void showOwnMarkerAndTrigger(bool on);
};
