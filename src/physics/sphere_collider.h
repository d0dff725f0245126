/*
 * A ball-shaped collider: its radius, 0 to kMaxColliderSize, is described after the fields the
 * shape colliders share.
 */
#pragma once
#include "physics/shape_collider.h"

namespace physics {

class SphereCollider : public ShapeCollider {
    CITYDRIVE_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    static void describe(engine::ComponentType<SphereCollider>& t) {
        describeShared(t);
        t.field("radius", &SphereCollider::radius).within(0, kMaxColliderSize);
    }
};

} // namespace physics
