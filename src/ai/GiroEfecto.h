// Spins its object about its own vertical axis at masRotacion × 50 degrees per second of game time.
#pragma once
#include <cstdint>

#include "engine/engine.h"

class GiroEfecto : public engine::Component {
    CITYDRIVE_COMPONENT(GiroEfecto)
public:
    std::int32_t masRotacion = 1;

    void physicsTick() override;

    static void describe(engine::ComponentType<GiroEfecto>& t) { t.field("masRotacion", &GiroEfecto::masRotacion); }
};
