// A wheel simulated by the physics: a ray-cast suspension with tyre forces acting on the rigid
// body of its car. It counts as one of the car's colliders (its enabled flag takes it out).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"
#include "physics/physical_ranges.h"

namespace physics {

class PhysicsSystem;

class PhysicsWheel : public engine::Collider {
    CITYDRIVE_COMPONENT(PhysicsWheel)
public:
    float radius = 0.35f;
    float mass = 20.0f;
    float suspensionDistance = 0.3f;
    float suspensionSpring = 35000.0f;
    float suspensionDamper = 4500.0f;
    float forwardFriction = 1.0f;
    float sidewaysFriction = 1.0f;

    float motorTorque = 0.0f; // N·m, positive drives forward
    float brakeTorque = 0.0f; // N·m, never negative
    float steerAngle = 0.0f;  // degrees, positive turns right

    // Revolutions per minute of the wheel's real spin; negative rolling backwards.
    float rpm() const { return rpm_; }
    bool isGrounded() const { return grounded_; }
    float forwardSlip() const { return forwardSlip_; }
    float sidewaysSlip() const { return sidewaysSlip_; }
    // Where the wheel is drawn: suspension travel, steering and spin included.
    void getWorldPose(glm::vec3& position, glm::quat& rotation) const;

    engine::SceneObject* bodyObject() const override;
    bool hasShape() const override { return false; }

    static void describe(engine::ComponentType<PhysicsWheel>& t) {
        t.field("radius", &PhysicsWheel::radius)
            .within(kMinWheelRadius, kMaxWheelRadius)
            .field("mass", &PhysicsWheel::mass)
            .within(kMinMass, kMaxMass)
            .field("suspensionDistance", &PhysicsWheel::suspensionDistance)
            .atLeast(0)
            .field("suspensionSpring", &PhysicsWheel::suspensionSpring)
            .atLeast(0)
            .field("suspensionDamper", &PhysicsWheel::suspensionDamper)
            .atLeast(0)
            .field("forwardFriction", &PhysicsWheel::forwardFriction)
            .field("sidewaysFriction", &PhysicsWheel::sidewaysFriction)
            .field("motorTorque", &PhysicsWheel::motorTorque)
            .field("brakeTorque", &PhysicsWheel::brakeTorque)
            .field("steerAngle", &PhysicsWheel::steerAngle);
    }

private:
    friend class PhysicsSystem;
    float rpm_ = 0.0f;
    bool grounded_ = false;
    float forwardSlip_ = 0.0f, sidewaysSlip_ = 0.0f;
    bool simulated_ = false;
    glm::vec3 posePosition_{0.0f};
    glm::quat poseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace physics
