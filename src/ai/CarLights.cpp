#include "ai/CarLights.h"

#include "ai/CarPropEngine.h"

namespace {

// An AI car this far over its top speed is slowing for a lower one (a corner, off the circuit):
// its driver has lifted off, and the tail lights show it. Below it the car is only holding its speed.
constexpr float kSlowingMargin = 1.1f;

} // namespace

void CarLights::start() {
    if (auto ai = object().getComponent<CarPropEngine>()) ai_ = ai;
    if (auto player = object().getComponent<physics::DriveController>()) player_ = player;
    renderers_.clear();
    object().getComponentsInChildren<render::MeshRenderer>(renderers_, true);
    lamps_ = driven() ? Lamps::Driving : Lamps::Off;
    show(lamps_);
}

void CarLights::tick() {
    if (!driven()) return;
    sinceBrake_ = braking() ? 0.0f : sinceBrake_ + time().deltaTime();
    lamps_ = sinceBrake_ <= brakeHold ? Lamps::Braking : Lamps::Driving;
    show(lamps_);
}

bool CarLights::driven() const { return bool(ai_) || bool(player_); }

bool CarLights::braking() const {
    if (ai_) return ai_->isBraking || ai_->isDrivingBackwards || ai_->currentSpeed > ai_->maxSpeed * kSlowingMargin;
    // The footbrake brakes while rolling forward and reverses otherwise: the tail lights show both.
    return player_ && player_->lastFootbrake() < 0.0f;
}

// Every tick, not only on a change: the garage may give a body a new slot array at any time.
void CarLights::show(Lamps l) {
    for (const auto& r : renderers_) {
        if (!r) continue;
        for (std::size_t slot = 0; slot < r->materials.size(); ++slot) {
            const std::string& name = r->materials[slot].name;
            if (name == headlights) r->setEmissionScale(slot, headlightScale(l));
            else if (name == taillights) r->setEmissionScale(slot, taillightScale(l));
        }
    }
}
