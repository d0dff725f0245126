// Data on a speed-zone trigger volume (tagged "BrakeZone"): the top speed, in the AI car's speed
// figure, that an AI car takes while it is inside.
#pragma once
#include "engine/engine.h"

class MaxSpeedLimiter : public engine::Component {
    CITYDRIVE_COMPONENT(MaxSpeedLimiter)
public:
    float maxSpeedLimit = 0.0f;

    static void describe(engine::ComponentType<MaxSpeedLimiter>& t) {
        t.field("maxSpeedLimit", &MaxSpeedLimiter::maxSpeedLimit);
    }
};
