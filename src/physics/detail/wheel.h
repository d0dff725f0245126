// A physics wheel on a body: ray-cast suspension, spin with motor and brake torque, and a tyre
// that turns slip into longitudinal and lateral force. It pushes on its body before each step.
#pragma once
#include <cstdint>
#include "physics/detail/types.h"

namespace physics {

class Body;
class Simulation;

struct WheelDef {
    glm::vec3 mountPoint{0.0f}; // top of the suspension travel, in the body's object frame
    float radius = 0.35f;
    float mass = 20.0f;                   // spin inertia is that of a disc: mass * radius^2 / 2
    float suspensionRestLength = 0.3f;    // travel below the mount; no spring force at full length
    float suspensionStiffness = 35000.0f; // N/m
    float suspensionDamping = 4000.0f;    // N per m/s of compression speed
    float grip = 1.0f;                    // friction coefficient: most force per newton of load
    float forwardPeakSlip = 0.15f;        // slip ratio at which the tyre reaches full grip
    float sidewaysPeakSlip = 0.15f;       // lateral slip (tan of the slip angle) at full grip
    float rollingResistance = 0.015f;     // braking torque per newton of load per metre of radius
    std::uint32_t groundMask = allLayers; // layers the suspension ray stands on
    bool enabled = true;
    std::uint64_t userId = 0;
};

// Throws DefinitionError naming the first bad field.
void validate(const WheelDef& def);

class Wheel {
public:
    Wheel(const Wheel&) = delete;
    Wheel& operator=(const Wheel&) = delete;

    const WheelDef& def() const { return def_; }
    Body& body() const { return body_; }
    float radius() const { return def_.radius; }
    std::uint64_t userId() const { return def_.userId; }

    float motorTorque() const { return motorTorque_; }
    void setMotorTorque(float torque); // N·m, positive drives forward
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float torque); // N·m, not negative
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float degrees); // positive turns right
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled); // a disabled wheel has no contact and no force

    float rpm() const; // follows the wheel's spin; negative when rolling backwards
    bool isGrounded() const { return grounded_; }
    float forwardSlip() const { return forwardSlip_; }   // slip ratio, positive when spinning
    float sidewaysSlip() const { return sidewaysSlip_; } // lateral slip, positive sliding right
    float suspensionLength() const { return suspensionLength_; }
    const RayHit& groundHit() const { return groundHit_; } // valid while grounded
    Pose worldPose() const;                                // centre and rotation: suspension travel, steering and spin

private:
    friend class Simulation;
    Wheel(Simulation& sim, Body& body, const WheelDef& def);
    void update(float dt);
    void advanceSpin(float dt);
    void spinFree(float dt);
    float normalLoad(glm::vec3 up, glm::vec3 contactVelocity) const;
    void applyTyre(float dt, glm::vec3 up, float load);

    Simulation& sim_;
    Body& body_;
    WheelDef def_;
    float inertia_;
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;
    bool enabled_;
    float spinSpeed_ = 0.0f; // rad/s, positive rolling forward
    float spinAngle_ = 0.0f; // rad
    bool grounded_ = false;
    float forwardSlip_ = 0.0f;
    float sidewaysSlip_ = 0.0f;
    float suspensionLength_;
    RayHit groundHit_;
};

} // namespace physics
