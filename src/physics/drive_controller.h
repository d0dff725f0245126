// The car's drive controller: our own car physics over four physics wheels (front left, front
// right, rear left, rear right). The game drives it with move() and reads its speed; the
// upgrades change its slip limit and brake torque.
#pragma once
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"

namespace physics {

class DriveModel;
class PhysicsSystem;

class DriveController : public engine::Component {
    CITYDRIVE_COMPONENT(DriveController)
public:
    DriveController();
    ~DriveController() override;

    std::vector<engine::Handle<PhysicsWheel>> wheels;
    bool allWheelDrive = false;
    float maxSteerAngle = 30.0f;  // degrees at full steering
    float engineTorque = 240.0f;  // N·m at the crankshaft
    float topSpeed = 50.0f;       // m/s
    float reverseTopSpeed = 8.0f; // m/s
    float slipLimit = 0.1f;       // driven-wheel slip at which traction control cuts torque
    float brakeTorque = 800.0f;   // N·m per wheel per unit of footbrake
    float handbrakeTorque = 5000.0f;
    float airDrag = 0.4f;
    float downforce = 1.0f;

    // Steering −1..1, throttle 0..1, footbrake −1..0 brakes forward motion or reverses,
    // handbrake 0..1; values outside are clamped.
    void move(float steering, float accel, float footbrake, float handbrake);
    // Miles per hour, never negative.
    float currentSpeed() const;
    float revs() const;
    int currentGear() const;
    float lastSteering() const { return steering_; }
    float lastAccel() const { return accel_; }
    float lastFootbrake() const { return footbrake_; }
    bool simulated() const { return model_ != nullptr; }

    void wakeUp() override;

    static constexpr float kMphPerMetrePerSecond = 2.23693629f;

    static void describe(engine::ComponentType<DriveController>& t) {
        t.field("wheels", &DriveController::wheels)
            .field("allWheelDrive", &DriveController::allWheelDrive)
            .field("maxSteerAngle", &DriveController::maxSteerAngle)
            .field("engineTorque", &DriveController::engineTorque)
            .field("topSpeed", &DriveController::topSpeed)
            .field("reverseTopSpeed", &DriveController::reverseTopSpeed)
            .field("slipLimit", &DriveController::slipLimit)
            .field("brakeTorque", &DriveController::brakeTorque)
            .field("handbrakeTorque", &DriveController::handbrakeTorque)
            .field("airDrag", &DriveController::airDrag)
            .field("downforce", &DriveController::downforce);
    }

private:
    friend class PhysicsSystem;
    engine::Handle<RigidBody> body_;
    std::unique_ptr<DriveModel> model_; // set by the physics system once the car is simulated
    float steering_ = 0, accel_ = 0, footbrake_ = 0, handbrake_ = 0;
};

} // namespace physics
