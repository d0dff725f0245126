// The drive controller's car: four physics wheels on a body, front steering, rear or all-wheel
// drive, an engine with automatic gears, traction control, brakes, handbrake and air drag.
#pragma once
#include <array>
#include <vector>
#include "physics/detail/wheel.h"

namespace physics {

class Body;
class Simulation;

enum class DriveType { RearWheels, AllWheels };
enum class WheelPosition { FrontLeft = 0, FrontRight = 1, RearLeft = 2, RearRight = 3 };

struct DriveModelDef {
    DriveType drive = DriveType::RearWheels;
    float trackWidth = 1.6f;     // m between left and right wheel mounts
    float wheelBase = 2.6f;      // m between front and rear axles
    float axleOffset = 0.0f;     // z of the point halfway between the axles, body frame
    float mountHeight = 0.0f;    // y of the wheel mounts, body frame
    WheelDef wheel;              // radius, suspension and tyre of all four; mountPoint is ignored
    float maxSteerAngle = 30.0f; // degrees at full steering
    float engineTorque = 240.0f; // N·m at the crankshaft at peak
    float idleRpm = 900.0f;
    float maxRpm = 6500.0f;
    std::vector<float> gearRatios{3.4f, 2.2f, 1.55f, 1.2f, 0.95f};
    float finalDrive = 3.7f;
    float reverseRatio = 3.2f;
    float shiftUpRevs = 0.9f; // normalised revs at which the gearbox shifts up
    float shiftDownRevs = 0.35f;
    float topSpeed = 50.0f;          // m/s
    float reverseTopSpeed = 8.0f;    // m/s
    float slipLimit = 0.1f;          // driven-wheel slip ratio at which traction control cuts torque
    float brakeTorque = 800.0f;      // N·m per wheel per unit of footbrake
    float handbrakeTorque = 5000.0f; // N·m per rear wheel at full handbrake
    float airDrag = 0.4f;            // N per (m/s)^2 against the motion
    float downforce = 1.0f;          // N per (m/s)^2 along the car's down axis
};

// Throws DefinitionError naming the first bad field.
void validate(const DriveModelDef& def);

class DriveModel {
public:
    DriveModel(Simulation& sim, Body& body, const DriveModelDef& def = {});
    // Drives wheels that already exist on the body (front left, front right, rear left, rear
    // right), as a car built in a scene brings them; the def's wheel layout is not used.
    DriveModel(Body& body, const std::array<Wheel*, 4>& wheels, const DriveModelDef& def = {});

    // steering -1 (full left)..1 (full right); throttle 0..1; footbrake -1..0 brakes while rolling
    // forward and reverses otherwise; handbrake 0..1 on the rear wheels. Values are clamped.
    void move(float steering, float throttle, float footbrake, float handbrake);

    float currentSpeed() const; // miles per hour, never negative
    float slipLimit() const { return slipLimit_; }
    void setSlipLimit(float slipLimit);
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float torque);

    // The engine's speed, 0 at idle .. 1 at the rev limit: the driven wheels' through the gearbox,
    // but under throttle a slipping clutch lets it run ahead of wheels that are held (a wall, a
    // standing start), up to clutchSlipRevs at full throttle, and off the throttle it falls back.
    float revs() const { return revs_; }
    static constexpr float kClutchSlipRevs = 0.55f;
    static constexpr float kRevsRisePerSecond = 2.5f, kRevsFallPerSecond = 1.8f;
    int gear() const { return gear_; } // 0 = first; -1 = reverse
    float forwardSpeed() const;        // m/s along the car's forward axis, negative backwards
    Wheel& wheel(WheelPosition position) const { return *wheels_[static_cast<int>(position)]; }
    Body& body() const { return body_; }
    const DriveModelDef& def() const { return def_; }

private:
    bool isDriven(int wheelIndex) const;
    float drivenSpinSpeed() const;
    float drivenSlip() const;
    float engineTorqueAt(float rpm) const;
    float gearRatio(int gear) const;
    float engineRpmIn(int gear) const;
    void shiftGears(float engineRpm);
    void updateTractionControl();
    void applyDriveTorque(float wheelTorque);
    void applyAirForces();
    void updateRevs(float wheelRevs, float throttle);

    Body& body_;
    DriveModelDef def_;
    std::array<Wheel*, 4> wheels_{};
    float slipLimit_;
    float brakeTorque_;
    float traction_ = 1.0f; // share of drive torque traction control lets through
    float revs_ = 0.0f;
    int gear_ = 0;
};

} // namespace physics
