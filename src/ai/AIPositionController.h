// Counts the laps of one AI car from the waypoint it drives to: a lap each time its target
// becomes waypoint 1, re-armed once the target becomes waypoint 2.
#pragma once
#include <cstdint>

#include "ai/CarPropEngine.h"
#include "engine/engine.h"

class AIPositionController : public engine::Component {
    CITYDRIVE_COMPONENT(AIPositionController)
public:
    std::int32_t currentAILap = 0;
    bool wasSurpassed = false; // kept for scenes that set it; nothing reads it

    void start() override;
    void tick() override;

    // The car whose laps are counted; empty in a scene without an AI car.
    const engine::Handle<CarPropEngine>& car() const { return carControl; }

    static void describe(engine::ComponentType<AIPositionController>& t) {
        t.field("currentAILap", &AIPositionController::currentAILap)
            .field("wasSurpassed", &AIPositionController::wasSurpassed);
    }

private:
    engine::Handle<CarPropEngine> carControl;
    bool hasIncreasedLap = false;
};
