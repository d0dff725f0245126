/*
 * Each tick eases the largest wheel slip, maps it to a volume, then starts or stops the source as
 * that volume leaves or reaches zero.
 */
#include "physics/tyre_sound.h"

#include <algorithm>
#include <cmath>

namespace physics {

void TyreSound::start() {
    car_ = object().getComponent<DriveController>();
    if (source) source->loop = true;
}

float TyreSound::measureSlip() const {
    float most = 0.0f;
    for (const engine::Handle<PhysicsWheel>& w : car_->wheels)
        if (w && w->isGrounded()) most = std::max({most, std::abs(w->sidewaysSlip()), std::abs(w->forwardSlip())});
    return most;
}

void TyreSound::tick() {
    if (!car_ || !source) return;
    const bool moving = car_->currentSpeed() / DriveController::kMphPerMetrePerSecond >= minSpeed;
    const float measured = moving ? measureSlip() : 0.0f;
    // At a 0.02 s tick the factor is 0.3; the clamp keeps a long tick from overshooting the
    // measured slip.
    slip_ += (measured - slip_) * std::clamp(time().deltaTime() * 15.0f, 0.0f, 1.0f);
    // The floor avoids dividing by zero when both thresholds are equal.
    const float span = std::max(1e-3f, fullSlip - startSlip);
    volume_ = volume * std::clamp((slip_ - startSlip) / span, 0.0f, 1.0f);
    source->volume = volume_;
    if (volume_ > 0.0f && !source->isPlaying()) source->play();
    else if (volume_ == 0.0f && source->isPlaying()) source->stop();
}

} // namespace physics
