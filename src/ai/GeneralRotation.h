// Turns its object by fixed Euler angles on every physics tick, about the object's own axes.
// The AI car sets rotationSpeedX on its visible wheels; elsewhere the scene sets all three.
#pragma once
#include "engine/engine.h"

class GeneralRotation : public engine::Component {
    CITYDRIVE_COMPONENT(GeneralRotation)
public:
    // Degrees per physics step, not per second: the spin follows the physics rate.
    float rotationSpeedX = 0.0f;
    float rotationSpeedY = 0.0f;
    float rotationSpeedZ = 0.0f;

    void physicsTick() override;

    static void describe(engine::ComponentType<GeneralRotation>& t) {
        t.field("rotationSpeedX", &GeneralRotation::rotationSpeedX)
            .field("rotationSpeedY", &GeneralRotation::rotationSpeedY)
            .field("rotationSpeedZ", &GeneralRotation::rotationSpeedZ);
    }
};
