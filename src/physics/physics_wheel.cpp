#include "physics/physics_wheel.h"

#include "engine/transform.h"
#include "physics/rigid_body.h"

namespace physics {

engine::SceneObject* PhysicsWheel::bodyObject() const { return bodyObjectOf(object()); }

void PhysicsWheel::getWorldPose(glm::vec3& position, glm::quat& rotation) const {
    if (simulated_) {
        position = posePosition_;
        rotation = poseRotation_;
        return;
    }
    // Not in a simulation yet: hanging at full travel, steered, not spun.
    const engine::Transform& t = transform();
    position = t.position() - t.up() * suspensionDistance;
    rotation = t.rotation() * engine::quatFromEuler({0.0f, steerAngle, 0.0f});
}

} // namespace physics
