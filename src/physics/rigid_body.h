// A rigid body: the object moves under the physics simulation. Colliders on the object and on
// its children make up its shape.
#pragma once
#include <glm/glm.hpp>

#include "engine/engine.h"
#include "physics/physical_ranges.h"

namespace physics {

class PhysicsSystem;

class RigidBody : public engine::Component {
    CITYDRIVE_COMPONENT(RigidBody)
public:
    float mass = 1.0f;
    float drag = 0.0f; // linear damping per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // In the object's local coordinates; the scene may leave it to the colliders.
    glm::vec3 centerOfMass{0.0f};
    bool autoCenterOfMass = true;

    glm::vec3 velocity() const { return velocity_; }
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(const glm::vec3& w);
    void setCenterOfMass(const glm::vec3& local) {
        centerOfMass = local;
        autoCenterOfMass = false;
        dirty_ = true;
    }
    // A continuous force: acts over the next physics step, its effect divided by the mass.
    void addForce(const glm::vec3& force) { pendingForce_ += force; }
    void addRelativeForce(const glm::vec3& localForce) { addForce(transform().transformDirection(localForce)); }
    void addImpulse(const glm::vec3& impulse);
    const glm::vec3& pendingForce() const { return pendingForce_; }
    float speed() const { return glm::length(velocity_); }
    // How hard the body was struck in the last physics step: the sum of its contact impulses, N·s.
    float contactImpulse() const { return contactImpulse_; }

    void onActiveChanged(bool active) override { dirty_ = true; }
    void onEnabledChanged(bool enabled) override { dirty_ = true; }

    static void describe(engine::ComponentType<RigidBody>& t) {
        t.field("mass", &RigidBody::mass)
            .within(kMinMass, kMaxMass)
            .field("drag", &RigidBody::drag)
            .atLeast(0)
            .field("angularDrag", &RigidBody::angularDrag)
            .atLeast(0)
            .field("useGravity", &RigidBody::useGravity)
            .field("isKinematic", &RigidBody::isKinematic)
            .field("centerOfMass", &RigidBody::centerOfMass)
            .field("autoCenterOfMass", &RigidBody::autoCenterOfMass);
    }

private:
    friend class PhysicsSystem;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingImpulse_{0.0f};
    float contactImpulse_ = 0.0f;
    bool velocitySet_ = false;
    bool dirty_ = true;
};

// The object holding the rigid body that a collider on this object (or a child) belongs to.
engine::SceneObject* bodyObjectOf(engine::SceneObject& o);

} // namespace physics
