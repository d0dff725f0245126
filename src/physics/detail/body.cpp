// Rigid body state on top of btRigidBody. Bullet's body frame sits at the centre of mass; the
// object frame the game sees is that frame moved back by the local centre of mass.
#include "physics/detail/body.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <btBulletDynamicsCommon.h>
#include "physics/detail/bullet_convert.h"
#include "physics/detail/shape.h"
#include "physics/detail/simulation.h"
#include "physics/detail/wheel.h"

namespace physics {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The negated >= also refuses NaN, which a plain drag < 0 would let through; isfinite is there for
// infinity.
void requireDrag(float drag, const char* where) {
    if (!(drag >= 0.0f) || !std::isfinite(drag))
        throw DefinitionError(std::string(where) + ": must be a finite number of at least 0, got " +
                              std::to_string(drag));
}

// Multiplied onto the right of an object pose this gives Bullet's frame, and with the negated
// vector it leads back. With com (0, -0.5, 0), an unrotated object at height 2 has its Bullet
// frame at 1.5.
btTransform comOffset(glm::vec3 com) { return btTransform(btQuaternion::getIdentity(), toBt(com)); }

void requireFinite(glm::vec3 v, const char* where) {
    if (!finite(v)) throw DefinitionError(std::string(where) + ": vector is not finite");
}

} // namespace

void validate(const BodyDef& def) {
    if (!(def.mass >= 0.0f) || !std::isfinite(def.mass))
        throw DefinitionError("BodyDef.mass: must be a finite number of at least 0 (0 is static), got " +
                              std::to_string(def.mass));
    requireDrag(def.linearDrag, "BodyDef.linearDrag");
    requireDrag(def.angularDrag, "BodyDef.angularDrag");
    if (!finite(def.centerOfMass)) throw DefinitionError("BodyDef.centerOfMass: is not finite");
    if (!finite(def.pose.position)) throw DefinitionError("BodyDef.pose.position: is not finite");
    const float length = glm::length(def.pose.rotation);
    if (!std::isfinite(length) || std::abs(length - 1.0f) > 1e-3f)
        throw DefinitionError("BodyDef.pose.rotation: must be a unit quaternion, its length is " +
                              std::to_string(length));
}

Body::Body(Simulation& sim, std::uint32_t id, const BodyDef& def)
    : sim_(sim), id_(id), userId_(def.userId), mass_(def.mass), kinematic_(def.kinematic), linearDrag_(def.linearDrag),
      angularDrag_(def.angularDrag), useGravity_(def.useGravity), centerOfMass_(def.centerOfMass),
      compound_(std::make_unique<btCompoundShape>(true, 0)) {
    // Bullet takes a mass of 0 as immovable, so a kinematic body is handed 0 here while mass_
    // keeps the defined value.
    const bool dynamic = mass_ > 0.0f && !kinematic_;
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass_ : 0.0f, nullptr, compound_.get());
    info.m_friction = 0.6f;
    rigid_ = std::make_unique<btRigidBody>(info);
    rigid_->setUserPointer(this);
    rigid_->setUserIndex(2);
    // Without this flag Bullet writes the world's gravity over the body's own when it joins the
    // world, which would undo setUseGravity.
    rigid_->setFlags(rigid_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (kinematic_) rigid_->setCollisionFlags(rigid_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // The body never falls asleep, so a force or velocity set on it acts without waking it first.
    rigid_->setActivationState(DISABLE_DEACTIVATION);
    rigid_->setWorldTransform(toBt(def.pose) * comOffset(centerOfMass_));
    rigid_->setInterpolationWorldTransform(rigid_->getWorldTransform());
    recomputeInertia();
    setUseGravity(useGravity_);
}

// Defined here because the header only forward-declares the types its unique_ptrs hold. rigid_ is
// declared last and so destroyed first, before the compound it points to.
Body::~Body() = default;

Pose Body::pose() const { return toPose(rigid_->getWorldTransform() * comOffset(-centerOfMass_)); }

void Body::setPose(const Pose& pose) {
    requireFinite(pose.position, "Body::setPose position");
    const btTransform t = toBt(pose) * comOffset(centerOfMass_);
    rigid_->setWorldTransform(t);
    rigid_->setInterpolationWorldTransform(t);
    // A body has no broadphase handle until it is in the world; once it has, its bounds are
    // refreshed now instead of at the next step.
    if (rigid_->getBroadphaseHandle() != nullptr) sim_.world_->updateSingleAabb(rigid_.get());
    syncTriggerObjects();
}

glm::vec3 Body::forward() const { return pose().rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 Body::right() const { return pose().rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 Body::up() const { return pose().rotation * glm::vec3(0.0f, 1.0f, 0.0f); }

glm::vec3 Body::velocity() const { return toGlm(rigid_->getLinearVelocity()); }

void Body::setVelocity(glm::vec3 velocity) {
    requireFinite(velocity, "Body::setVelocity");
    // Static and kinematic bodies ignore the call without an error, though a non-finite vector
    // still throws for them.
    if (mass_ > 0.0f && !kinematic_) rigid_->setLinearVelocity(toBt(velocity));
}

glm::vec3 Body::angularVelocity() const { return toGlm(rigid_->getAngularVelocity()); }

void Body::setAngularVelocity(glm::vec3 angularVelocity) {
    requireFinite(angularVelocity, "Body::setAngularVelocity");
    if (mass_ > 0.0f && !kinematic_) rigid_->setAngularVelocity(toBt(angularVelocity));
}

// Velocity of the centre of mass plus spin cross arm: with velocity (0, 0, 10) and spin (0, 1, 0),
// a point 2 m along +x moves at (0, 0, 8).
glm::vec3 Body::pointVelocity(glm::vec3 worldPoint) const {
    return toGlm(rigid_->getVelocityInLocalPoint(toBt(worldPoint) - rigid_->getCenterOfMassPosition()));
}

void Body::addForce(glm::vec3 force) {
    requireFinite(force, "Body::addForce");
    rigid_->applyCentralForce(toBt(force));
}

void Body::addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint) {
    requireFinite(force, "Body::addForceAtPosition");
    rigid_->applyForce(toBt(force), toBt(worldPoint) - rigid_->getCenterOfMassPosition());
}

void Body::addImpulse(glm::vec3 impulse) {
    requireFinite(impulse, "Body::addImpulse");
    rigid_->applyCentralImpulse(toBt(impulse));
}

void Body::addImpulseAtPosition(glm::vec3 impulse, glm::vec3 worldPoint) {
    requireFinite(impulse, "Body::addImpulseAtPosition");
    rigid_->applyImpulse(toBt(impulse), toBt(worldPoint) - rigid_->getCenterOfMassPosition());
}

void Body::setLinearDrag(float drag) {
    requireDrag(drag, "Body::setLinearDrag");
    linearDrag_ = drag;
}

void Body::setAngularDrag(float drag) {
    requireDrag(drag, "Body::setAngularDrag");
    angularDrag_ = drag;
}

// The value is copied into the Bullet body, so a change of the simulation's gravity reaches it
// only when this runs again.
void Body::setUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    rigid_->setGravity(useGravity_ ? toBt(sim_.gravity()) : btVector3(0, 0, 0));
}

void Body::setCenterOfMass(glm::vec3 localPoint) {
    requireFinite(localPoint, "Body::setCenterOfMass");
    // pose() uses centerOfMass_, so it has to be read before the change; the object then stays put
    // and only Bullet's frame moves within it.
    const Pose objectPose = pose();
    centerOfMass_ = localPoint;
    rigid_->setCenterOfMassTransform(toBt(objectPose) * comOffset(centerOfMass_));
    rebuildCompound();
}

void Body::rebuildCompound() {
    while (compound_->getNumChildShapes() > 0) compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);
    for (Shape* shape : shapes_)
        if (!shape->standalone() && shape->enabled())
            compound_->addChildShape(comOffset(-centerOfMass_) * toBt(shape->localPose()), shape->shape_.get());
    // Adding children only grows the bounds, so they are computed afresh to shed the extent of
    // removed shapes.
    compound_->recalculateLocalAabb();
    recomputeInertia();
    sim_.refreshBodyContacts(*this);
}

// Inertia comes from every solid shape, enabled or not, so that blinking a car's colliders off
// does not change how it turns. A body without solid shapes turns like a 1 m ball.
void Body::recomputeInertia() {
    // Giving Bullet a mass here would make a static or kinematic body movable by forces.
    if (mass_ == 0.0f || kinematic_) return;
    btCompoundShape all(false, 0);
    for (Shape* shape : shapes_)
        if (!shape->standalone())
            all.addChildShape(comOffset(-centerOfMass_) * toBt(shape->localPose()), shape->shape_.get());
    // A solid ball's 0.4 * m * r * r with r = 0.5 gives 0.1 * m, so 100 kg m² for 1000 kg.
    btVector3 inertia(0.1f * mass_, 0.1f * mass_, 0.1f * mass_);
    if (all.getNumChildShapes() > 0) all.calculateLocalInertia(mass_, inertia);
    rigid_->setMassProps(mass_, inertia);
    rigid_->updateInertiaTensor();
    setUseGravity(useGravity_);
}

// Standalone shapes have collision objects of their own, outside the compound, which do not follow
// rigid_ and must be moved after it.
void Body::syncTriggerObjects() {
    for (Shape* shape : shapes_) {
        if (!shape->standalone()) continue;
        shape->object_->setWorldTransform(toBt(shape->worldPose()));
        if (shape->inWorld_) sim_.world_->updateSingleAabb(shape->object_.get());
    }
}

void Body::applyDrag(float dt) {
    if (mass_ == 0.0f || kinematic_) return;
    // The factor stops at 0 so that strong drag halts the body instead of reversing it: with dt
    // 0.02, drag 0.5 keeps 0.99 of the velocity, while drag 100 would give -1 and keeps none.
    rigid_->setLinearVelocity(rigid_->getLinearVelocity() * std::max(0.0f, 1.0f - linearDrag_ * dt));
    rigid_->setAngularVelocity(rigid_->getAngularVelocity() * std::max(0.0f, 1.0f - angularDrag_ * dt));
}

} // namespace physics
