// A message that hides its own object once it has been shown for 5 s of game time in total.
#pragma once
#include "engine/engine.h"

class Mensaje : public engine::Component {
    CITYDRIVE_COMPONENT(Mensaje)
public:
    float Tiempo = 0.0f;

    static constexpr float kDuracion = 5.0f;

    void tick() override;

    static void describe(engine::ComponentType<Mensaje>& t) { t.field("Tiempo", &Mensaje::Tiempo); }
};
