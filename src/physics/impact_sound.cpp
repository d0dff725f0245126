#include "physics/impact_sound.h"

#include <algorithm>
#include <cmath>

namespace physics {

void ImpactSound::start() { body_ = object().getComponent<RigidBody>(); }

void ImpactSound::physicsTick() {
    if (!body_) return;
    lastImpulse_ = body_->contactImpulse();
    const bool struck = lastImpulse_ >= threshold;
    const bool onset = struck && !struck_;
    struck_ = struck;
    if (!onset || !source || clip.empty() || time().time() < quietUntil_) return;
    // The loudness follows the impulse's square root: a hit of a quarter of the impulse sounds 6 dB under a full one.
    lastThump_ = std::clamp(std::sqrt(lastImpulse_ / std::max(threshold, fullImpulse)), 0.3f, 1.0f);
    source->playOneShot(clip, volume * lastThump_);
    quietUntil_ = time().time() + minInterval;
}

} // namespace physics
