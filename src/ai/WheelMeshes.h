// Makes the visible wheels of a vehicle follow the world pose of their physics wheels (suspension
// travel, steering and spin), every tick.
#pragma once
#include <vector>

#include "ai/WheelInstance.h"
#include "engine/engine.h"

class WheelMeshes : public engine::Component {
    CITYDRIVE_COMPONENT(WheelMeshes)
public:
    std::vector<WheelInstance> _vehicleWheels;

    void tick() override;

    static void describe(engine::ComponentType<WheelMeshes>& t) {
        t.field("_vehicleWheels", &WheelMeshes::_vehicleWheels);
    }
};
