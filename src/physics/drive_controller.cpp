#include "physics/drive_controller.h"

#include <algorithm>
#include <cmath>

namespace physics {

namespace {
constexpr float kRollingForward = 0.5f; // m/s: below this the footbrake reverses instead of braking
bool isRear(std::size_t i) { return i >= 2; }
} // namespace

void DriveController::wakeUp() { body_ = object().getComponent<RigidBody>(); }

float DriveController::forwardSpeed() const {
    if (!body_) return 0.0f;
    return glm::dot(body_->velocity(), transform().forward());
}

float DriveController::currentSpeed() const {
    return body_ ? body_->speed() * kMphPerMetrePerSecond : 0.0f;
}

void DriveController::move(float steering, float accel, float footbrake, float handbrake) {
    steering_ = std::clamp(steering, -1.0f, 1.0f);
    accel_ = std::clamp(accel, 0.0f, 1.0f);
    footbrake_ = std::clamp(footbrake, -1.0f, 0.0f);
    handbrake_ = std::clamp(handbrake, 0.0f, 1.0f);
    applySteering(steering_);
    applyTractionControl();
    applyDrive(accel_, footbrake_, handbrake_);
    updateGearAndRevs();
    if (body_) body_->addForce(-transform().up() * downforce * body_->speed());
}

void DriveController::applySteering(float steering) {
    for (std::size_t i = 0; i < wheels.size() && i < 2; ++i)
        if (auto w = wheels[i].get()) w->steerAngle = steering * maxSteerAngle;
}

void DriveController::applyTractionControl() {
    float worst = 0.0f;
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (auto w = wheels[i].get(); w && (allWheelDrive || isRear(i)))
            worst = std::max(worst, std::abs(w->forwardSlip()));
    if (worst >= slipLimit) torqueShare_ = std::max(0.0f, torqueShare_ - 0.1f);
    else torqueShare_ = std::min(1.0f, torqueShare_ + 0.1f);
}

void DriveController::applyDrive(float accel, float footbrake, float handbrake) {
    const std::size_t driven = allWheelDrive ? 4 : 2;
    const float fwd = forwardSpeed();
    float motor = accel * fullTorque;
    float brake = 0.0f;
    if (footbrake < 0.0f) {
        if (fwd > kRollingForward) brake = -footbrake * brakeTorque;
        else motor -= -footbrake * reverseTorque;
    }
    if (motor > 0.0f && currentSpeed() >= topSpeed) motor = 0.0f;
    motor *= torqueShare_;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        PhysicsWheel* w = wheels[i].get();
        if (!w) continue;
        const bool drivenWheel = allWheelDrive || isRear(i);
        w->motorTorque = drivenWheel ? motor / static_cast<float>(driven) : 0.0f;
        w->brakeTorque = brake;
        if (isRear(i)) w->brakeTorque = std::max(brake, handbrake * handbrakeTorque);
    }
}

void DriveController::updateGearAndRevs() {
    const int n = std::max(1, gears);
    const float f = std::clamp(currentSpeed() / std::max(1.0f, topSpeed), 0.0f, 1.0f);
    gear_ = std::min(n - 1, static_cast<int>(f * static_cast<float>(n)));
    const float inGear = f * static_cast<float>(n) - static_cast<float>(gear_);
    // Revs rise with the speed within the gear and with the throttle when the car is slow.
    revs_ = std::clamp(0.15f + 0.85f * std::max(inGear, accel_ * (1.0f - f) * 0.5f), 0.0f, 1.0f);
}

} // namespace physics
