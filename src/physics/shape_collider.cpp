/*
 * Finds a shape collider's body by asking bodyObjectOf about its own object.
 */
#include "physics/shape_collider.h"

#include "physics/rigid_body.h"

namespace physics {

engine::SceneObject* ShapeCollider::bodyObject() const { return bodyObjectOf(object()); }

} // namespace physics
