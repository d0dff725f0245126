/*
 * Passes the game's clamped driving inputs to a drive model and reads speed, revs and gear back,
 * falling back to the rigid body's speed, or to zeros, while there is no model.
 */
#include "physics/drive_controller.h"

#include <algorithm>

#include "physics/detail/drive_model.h"

namespace physics {

DriveController::DriveController() = default;
// Defined here because the unique_ptr needs the complete DriveModel, which the header only
// declares.
DriveController::~DriveController() = default;

void DriveController::wakeUp() { body_ = object().getComponent<RigidBody>(); }

float DriveController::currentSpeed() const {
    if (model_) return model_->currentSpeed();
    return body_ ? body_->speed() * kMphPerMetrePerSecond : 0.0f;
}

float DriveController::revs() const { return model_ ? model_->revs() : 0.0f; }
int DriveController::currentGear() const { return model_ ? model_->gear() : 0; }

void DriveController::move(float steering, float accel, float footbrake, float handbrake) {
    steering_ = std::clamp(steering, -1.0f, 1.0f);
    accel_ = std::clamp(accel, 0.0f, 1.0f);
    footbrake_ = std::clamp(footbrake, -1.0f, 0.0f);
    handbrake_ = std::clamp(handbrake, 0.0f, 1.0f);
    // The inputs are already stored, so the last-input getters work without a model.
    if (!model_) return;
    // The tuning may have been changed by an upgrade since the last move.
    model_->setSlipLimit(std::max(0.0f, slipLimit));
    model_->setBrakeTorque(std::max(0.0f, brakeTorque));
    model_->move(steering_, accel_, footbrake_, handbrake_);
}

} // namespace physics
