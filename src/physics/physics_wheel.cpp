#include "physics/physics_wheel.h"

#include "engine/transform.h"
#include "physics/rigid_body.h"

namespace physics {

engine::SceneObject* PhysicsWheel::bodyObject() const { return bodyObjectOf(object()); }

void PhysicsWheel::getWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const engine::Transform& t = transform();
    const float travel = suspensionDistance * (1.0f - compression_);
    position = t.position() - t.up() * travel;
    rotation = t.rotation() * engine::quatFromEuler({spinDegrees_, steerAngle, 0.0f});
}

} // namespace physics
