#include "ai/AIPositionController.h"

void AIPositionController::start() { carControl = world().findObjectOfType<CarPropEngine>(); }

void AIPositionController::tick() {
    if (!carControl) return; // no AI car in this scene, or it is gone
    const std::int32_t target = carControl->currentNode;
    if (target == 1 && !hasIncreasedLap) {
        hasIncreasedLap = true;
        ++currentAILap;
    }
    if (target == 2 && hasIncreasedLap) hasIncreasedLap = false;
}
