#pragma once
#include "physics/shape_collider.h"

namespace physics {

// A box of the given size around `center`, scaled with the object.
class BoxCollider : public ShapeCollider {
    CITYDRIVE_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1.0f};
    static void describe(engine::ComponentType<BoxCollider>& t) {
        describeShared(t);
        t.field("size", &BoxCollider::size).within(0, kMaxColliderSize);
    }
};

} // namespace physics
