/*
 * Looks up the car's parts once on wake-up, then on each physics tick reads the axes, adds the
 * push, sends the drive command and refreshes the readout. The body and the label may be absent;
 * the push or the readout is then skipped.
 */
#include "car/CarUserControl.h"

#include <algorithm>
#include <cmath>

void CarUserControl::wakeUp() {
    m_Car = object().getComponent<physics::DriveController>();
    body_ = object().getComponent<physics::RigidBody>();
    if (!m_Car) log().warning("CarUserControl on '" + object().path() + "' has no DriveController beside it");
}

void CarUserControl::physicsTick() {
    const float v = input().axis(engine::kVerticalAxis);
    pushIfSlowAtFullThrottle(v);
    m_Car->move(steering(), v, v, 0.0f);
    if (texto) texto->text = speedReadout(m_Car->currentSpeed());
}

void CarUserControl::pushIfSlowAtFullThrottle(float v) {
    // Only exactly 1 counts as full throttle; 0.99 gets no push.
    if (v != 1.0f || !body_) return;
    if (m_Car->currentSpeed() < kPushBelowSpeed)
        body_->addForce(transform().forward() * static_cast<float>(aceleracion));
}

float CarUserControl::steering() const {
    const float h = input().axis(engine::kHorizontalAxis);
    return input().axisFromKeys(engine::kHorizontalAxis) ? h * keyLock(m_Car->currentSpeed()) : h;
}

// At 22 this gives 1 / (1 + 1) = 0.5; at 66 it gives 0.25, raised to 0.3. A negative speed counts
// as rest.
float CarUserControl::keyLock(float currentSpeed) {
    return std::max(kLeastKeyLock, 1.0f / (1.0f + std::max(currentSpeed, 0.0f) / kHalfKeyLockSpeed));
}

std::string CarUserControl::speedReadout(float currentSpeed) {
    // Halves round away from zero, the way the readout has always rounded.
    return std::to_string(std::lround(currentSpeed * kReadoutFactor)) + "KM";
}
