#include "physics/traffic_engine_sound.h"

#include <algorithm>
#include <cmath>

namespace physics {

void TrafficEngineSound::start() {
    body_ = object().getComponent<RigidBody>();
    source_ = object().getComponent<engine::AudioSource>();
}

void TrafficEngineSound::tick() {
    if (!body_ || !source_) return;
    const float speed = body_->speed();
    const float gears = speed / std::max(0.1f, gearSpeed);
    // Up through a gear, then back a third at the change; the top gear climbs on.
    const float inGear = gears < 4.0f ? gears - std::floor(gears) : gears - 3.0f;
    revs_ = std::clamp(speed < 0.5f ? 0.0f : 0.35f + 0.65f * std::min(1.0f, inGear), 0.0f, 1.0f);
    source_->pitch = lowPitch + (highPitch - lowPitch) * revs_;
    source_->volume = volume * (0.6f + 0.4f * revs_);
}

} // namespace physics
