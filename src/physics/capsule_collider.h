#pragma once
#include "physics/shape_collider.h"

namespace physics {

// A capsule along the object's x (0), y (1) or z (2) axis; height includes the caps.
class CapsuleCollider : public ShapeCollider {
    CITYDRIVE_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    static void describe(engine::ComponentType<CapsuleCollider>& t) {
        describeShared(t);
        t.field("radius", &CapsuleCollider::radius)
            .within(0, kMaxColliderSize)
            .field("height", &CapsuleCollider::height)
            .within(0, kMaxColliderSize)
            .field("direction", &CapsuleCollider::direction);
    }
};

} // namespace physics
