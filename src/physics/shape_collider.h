// What the box, sphere, capsule and mesh colliders share: a place on the object, and the way the
// physics system learns that one changed.
#pragma once
#include "engine/engine.h"
#include "physics/physical_ranges.h"

namespace physics {

class ShapeCollider : public engine::Collider {
public:
    glm::vec3 center{0.0f};

    engine::SceneObject* bodyObject() const override;

    template <class T>
    static void describeShared(engine::ComponentType<T>& t) {
        t.field("isTrigger", &engine::Collider::isTrigger).field("center", &ShapeCollider::center);
    }
};

} // namespace physics
