// A rigid body: mass (0 = static), kinematic flag, drag, gravity switch, centre of mass, pose and
// velocities. Its solid shapes form one compound; its wheels push on it before every step.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "physics/detail/types.h"

class btCompoundShape;
class btRigidBody;

namespace physics {

class Shape;
class Simulation;
class Wheel;

struct BodyDef {
    float mass = 1.0f;         // kg; 0 makes a static body
    bool kinematic = false;    // moved only by setPose, pushes others, is not pushed
    float linearDrag = 0.0f;   // velocity loses drag * dt of itself per step
    float angularDrag = 0.05f; // the same for the angular velocity
    bool useGravity = true;
    glm::vec3 centerOfMass{0.0f}; // in the object's local coordinates
    Pose pose;                    // pose of the object frame
    std::uint64_t userId = 0;
};

// Throws DefinitionError naming the first bad field.
void validate(const BodyDef& def);

class Body {
public:
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;
    ~Body();

    std::uint32_t id() const { return id_; }
    std::uint64_t userId() const { return userId_; }
    float mass() const { return mass_; }
    bool isStatic() const { return mass_ == 0.0f && !kinematic_; }
    bool isKinematic() const { return kinematic_; }

    Pose pose() const;              // the object frame, not the centre of mass
    void setPose(const Pose& pose); // teleport; velocities are kept
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::vec3 velocity() const; // of the centre of mass, m/s
    void setVelocity(glm::vec3 velocity);
    glm::vec3 angularVelocity() const; // rad/s; +y turns forward toward right
    void setAngularVelocity(glm::vec3 angularVelocity);
    glm::vec3 pointVelocity(glm::vec3 worldPoint) const;

    // Continuous force: acts over the next step, its effect divided by the mass.
    void addForce(glm::vec3 force);
    void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint);
    // Impulse: changes the velocity at once by impulse / mass.
    void addImpulse(glm::vec3 impulse);
    void addImpulseAtPosition(glm::vec3 impulse, glm::vec3 worldPoint);

    float linearDrag() const { return linearDrag_; }
    void setLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);
    glm::vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(glm::vec3 localPoint);

    const std::vector<Shape*>& shapes() const { return shapes_; }
    // The sum of the contact impulses (N·s) that pushed this body apart from others in the last
    // step, triggers aside: what a collision's thump follows.
    float contactImpulse() const { return contactImpulse_; }
    const std::vector<std::unique_ptr<Wheel>>& wheels() const { return wheels_; }

private:
    friend class Simulation;
    friend class Shape;
    friend class Wheel;
    Body(Simulation& sim, std::uint32_t id, const BodyDef& def);
    void rebuildCompound();
    void recomputeInertia();
    void syncTriggerObjects();
    void applyDrag(float dt);

    Simulation& sim_;
    std::uint32_t id_;
    std::uint64_t userId_;
    float mass_;
    bool kinematic_;
    float linearDrag_;
    float angularDrag_;
    bool useGravity_;
    glm::vec3 centerOfMass_;
    float contactImpulse_ = 0.0f;
    std::vector<Shape*> shapes_;
    std::vector<std::unique_ptr<Wheel>> wheels_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> rigid_;
};

} // namespace physics
