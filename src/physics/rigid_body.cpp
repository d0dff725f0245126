/*
 * Keeps requested velocities and impulses in the component's own fields; nothing here touches the
 * simulation.
 */
#include "physics/rigid_body.h"

namespace physics {

void RigidBody::setVelocity(const glm::vec3& v) {
    velocity_ = v;
    velocitySet_ = true;
}

void RigidBody::setAngularVelocity(const glm::vec3& w) {
    angularVelocity_ = w;
    velocitySet_ = true;
}

void RigidBody::addImpulse(const glm::vec3& impulse) { pendingImpulse_ += impulse; }

engine::SceneObject* bodyObjectOf(engine::SceneObject& o) {
    // The nearest enabled body wins, the object's own first; a disabled one is passed over.
    for (engine::SceneObject* p = &o; p; p = p->parent())
        if (auto rb = p->getComponent<RigidBody>(); rb && rb->enabled()) return p;
    return nullptr;
}

} // namespace physics
