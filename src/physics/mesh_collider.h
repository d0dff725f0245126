#pragma once
#include "physics/shape_collider.h"

namespace physics {

// A static triangle mesh (roads, ground): a primitive name or a model file.
class MeshCollider : public ShapeCollider {
    CITYDRIVE_COMPONENT(MeshCollider)
public:
    engine::MeshAsset mesh;
    static void describe(engine::ComponentType<MeshCollider>& t) {
        describeShared(t);
        t.field("mesh", &MeshCollider::mesh);
    }
};

} // namespace physics
