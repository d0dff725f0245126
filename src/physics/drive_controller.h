// The car's drive controller: our own car physics over four physics wheels. The game drives it
// with move() and reads its speed; the upgrades change its slip limit and brake torque.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"

namespace physics {

class DriveController : public engine::Component {
    CITYDRIVE_COMPONENT(DriveController)
public:
    // Front left, front right, rear left, rear right.
    std::vector<engine::Handle<PhysicsWheel>> wheels;
    float maxSteerAngle = 30.0f;     // degrees at full steering
    float fullTorque = 2500.0f;      // N·m over the driven wheels at full throttle
    float reverseTorque = 1200.0f;
    float brakeTorque = 4000.0f;     // N·m per wheel per unit of footbrake
    float handbrakeTorque = 8000.0f; // N·m on the rear wheels
    float slipLimit = 0.3f;          // traction control cuts drive torque at or above this slip
    float topSpeed = 120.0f;         // miles per hour
    float downforce = 100.0f;
    bool allWheelDrive = false;
    int gears = 5;

    // Steering −1..1, throttle 0..1, footbrake −1..0 brakes forward motion or reverses,
    // handbrake 0..1; values outside are clamped.
    void move(float steering, float accel, float footbrake, float handbrake);
    // Miles per hour, never negative.
    float currentSpeed() const;
    float revs() const { return revs_; }   // 0..1 within the current gear
    int currentGear() const { return gear_; }
    float lastSteering() const { return steering_; }
    float lastAccel() const { return accel_; }
    float lastFootbrake() const { return footbrake_; }

    void wakeUp() override;

    static constexpr float kMphPerMetrePerSecond = 2.23693629f;

    static void describe(engine::ComponentType<DriveController>& t) {
        t.field("wheels", &DriveController::wheels)
            .field("maxSteerAngle", &DriveController::maxSteerAngle)
            .field("fullTorque", &DriveController::fullTorque)
            .field("reverseTorque", &DriveController::reverseTorque)
            .field("brakeTorque", &DriveController::brakeTorque)
            .field("handbrakeTorque", &DriveController::handbrakeTorque)
            .field("slipLimit", &DriveController::slipLimit)
            .field("topSpeed", &DriveController::topSpeed)
            .field("downforce", &DriveController::downforce)
            .field("allWheelDrive", &DriveController::allWheelDrive)
            .field("gears", &DriveController::gears);
    }

private:
    void applySteering(float steering);
    void applyDrive(float accel, float footbrake, float handbrake);
    void applyTractionControl();
    void updateGearAndRevs();
    float forwardSpeed() const; // m/s along the car's forward axis, signed

    engine::Handle<RigidBody> body_;
    float steering_ = 0, accel_ = 0, footbrake_ = 0, handbrake_ = 0;
    float revs_ = 0;
    int gear_ = 0;
    float torqueShare_ = 1.0f; // what traction control lets through
};

} // namespace physics
