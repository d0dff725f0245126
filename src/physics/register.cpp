/*
 * Puts each concrete physics component, from bodies and colliders to wheels, driving and car
 * sounds, into the registry it is handed. ShapeCollider is not added: it is the base that the
 * shape colliders share and has no component macro or describe() of its own.
 */
#include "physics/register.h"

#include "physics/box_collider.h"
#include "physics/capsule_collider.h"
#include "physics/drive_controller.h"
#include "physics/engine_sound.h"
#include "physics/impact_sound.h"
#include "physics/mesh_collider.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"
#include "physics/sphere_collider.h"
#include "physics/traffic_engine_sound.h"
#include "physics/tyre_sound.h"

namespace physics {

void registerPhysicsKinds(engine::ComponentRegistry& registry) {
    registry.add<RigidBody>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<MeshCollider>();
    registry.add<PhysicsWheel>();
    registry.add<DriveController>();
    registry.add<EngineSound>();
    registry.add<TyreSound>();
    registry.add<ImpactSound>();
    registry.add<TrafficEngineSound>();
}

} // namespace physics
