// The Bullet world behind the physics layer: membership of bodies and shapes, the fixed step,
// filtered ray casts and the trigger pairs read from the step's contact manifolds.
#include "physics/detail/simulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <btBulletDynamicsCommon.h>
#include "physics/detail/bullet_convert.h"
#include "physics/detail/bullet_memory.h"

namespace physics {
namespace {

// Before anything of Bullet's is made, so that every block it frees is one it took from there.
[[maybe_unused]] const bool bulletMemoryRouted = (bullet_memory::install(), true);

// Room for the trigger overlaps of a busy city, so the list does not grow in the middle of play.
constexpr std::size_t kReservedTriggerPairs = 1024;

// The user index tells which class an object's user pointer refers to. shapeOf() and the ray
// filter cast on the strength of it, so an object with the wrong tag would be read as the wrong
// type.
constexpr int shapeObjectTag = 1;
constexpr int bodyObjectTag = 2;

// Bullet works out the bounding box of every collision object again each step. A collider
// standing alone (no body) only moves when the game places it, which changes its object's
// revision, so once its box has been worked out at a revision the broadphase gets that same box
// again: the same call with the same numbers in the same order, so the pairs and every trajectory
// stay exactly as they were, without the sums. The revision it was worked out at is kept in the
// object's second user index (-1: not yet, as after it is added to the world).
class StandingBoxesWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // The same skip that Bullet applies: sleeping objects keep their old box unless all
            // boxes are forced to update.
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            // Triggers on a body are not flagged static, so they take the full path below and
            // their boxes follow the body.
            const bool standing = o->isStaticObject() && o->getUserIndex() == shapeObjectTag && proxy != nullptr;
            // Moving a collider raises its revision, say from 5 to 6, while the stored index still
            // says 5; the mismatch sends it through the full calculation once, which then stores
            // 6.
            if (standing && o->getUserIndex2() == o->getUpdateRevisionInternal()) {
                m_broadphasePairCache->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, m_dispatcher1);
                continue;
            }
            updateSingleAabb(o);
            if (standing) o->setUserIndex2(o->getUpdateRevisionInternal());
        }
    }
};

// The shape behind a collision object; for a body, the compound child that was hit or touched.
const Shape* shapeOf(const btCollisionObject* object, int childIndex) {
    // A standalone shape needs no child index; for a triangle mesh the index names a triangle and
    // is ignored.
    if (object->getUserIndex() == shapeObjectTag) return static_cast<const Shape*>(object->getUserPointer());
    if (object->getUserIndex() != bodyObjectTag) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    // An index of -1 means that no child was reported, so the hit cannot be tied to a shape and
    // callers have to handle null.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<const Shape*>(compound->getChildShape(childIndex)->getUserPointer());
}

// Point in the frame of that shape, straight from Bullet's transforms.
glm::vec3 shapeLocalPoint(const btCollisionObject* object, int childIndex, const btVector3& worldPoint) {
    btTransform frame = object->getWorldTransform();
    if (object->getUserIndex() == bodyObjectTag)
        frame = frame * static_cast<const btCompoundShape*>(object->getCollisionShape())->getChildTransform(childIndex);
    return toGlm(frame.invXform(worldPoint));
}

bool onMovingBody(const Shape* shape) { return shape->body() != nullptr && !shape->body()->isStatic(); }

// Filters a ray in two stages. needsCollision() drops whole objects before the costly shape test,
// and addSingleResult() judges each hit that remains and keeps the nearest accepted one. origin,
// layerMask, hitTriggers and ignore have no defaults and must be set before the cast.
struct RayFilter : btCollisionWorld::RayResultCallback {
    btVector3 origin;
    std::uint32_t layerMask;
    bool hitTriggers;
    const btCollisionObject* ignore; // the wheel's own body and its colliders
    // Triggers on a body are collision objects of their own, so skipping the body's object alone
    // would still let the ray hit them.
    const Body* ignoreBody = nullptr;
    const Shape* shape = nullptr;
    btVector3 normal;

    bool accepts(const Shape* s) const {
        return s != nullptr && s->enabled() && (layerMask & layerBit(s->layer())) != 0 &&
               (hitTriggers || !s->isTrigger());
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayResultCallback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == ignore) return false;
        if (object->getUserIndex() == shapeObjectTag) {
            const auto* s = static_cast<const Shape*>(object->getUserPointer());
            if (ignoreBody != nullptr && s->body() == ignoreBody) return false;
            // A ray that starts inside a solid passes out of it without a hit. Meshes contain
            // nothing, so they are never skipped for this reason.
            return accepts(s) && !containsOrigin(s, object, 0);
        }
        // Children of one body can differ in layer and in whether they hold the origin, so the
        // body is dropped here only when no child could give a hit; the rest is decided per hit.
        return !allChildrenContainOrigin(object);
    }

    bool containsOrigin(const Shape* s, const btCollisionObject* object, int child) const {
        return s->containsLocalPoint(shapeLocalPoint(object, child, origin));
    }

    // Saves the narrow phase on the ray's own car, which usually wraps the sensor origins.
    bool allChildrenContainOrigin(const btCollisionObject* object) const {
        if (object->getUserIndex() != bodyObjectTag) return false;
        const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const Shape* child = shapeOf(object, i);
            if (child == nullptr || !containsOrigin(child, object, i)) return false;
        }
        // A compound without children also arrives here and is skipped, as it has nothing to hit.
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound Bullet reports the child index in m_triangleIndex. A plain convex shape
        // comes without shape info, and -1 is enough there because shapeOf() ignores the index of
        // a standalone shape.
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        const Shape* s = shapeOf(result.m_collisionObject, child);
        if (!accepts(s) || result.m_hitFraction >= m_closestHitFraction ||
            containsOrigin(s, result.m_collisionObject, child))
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        shape = s;
        // Some shapes report the normal in the object's frame, so it is turned into world space
        // with the rotation alone.
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

// FNV-1a: xor first, then multiply, so both the value and the position of each byte count. It
// works on raw bits, which makes 0.0 and -0.0 hash differently.
void hashBytes(std::uint64_t& hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

void hashVec(std::uint64_t& hash, glm::vec3 v) { hashBytes(hash, &v[0], sizeof(float) * 3); }

} // namespace

// C++ initialises members in the order the class declares them, not the order written here. The
// declarations must therefore keep config_ ahead of dispatcher_, and world_ after all four objects
// it is given.
Simulation::Simulation(glm::vec3 gravity)
    : gravity_(gravity), config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<StandingBoxesWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get())) {
    world_->setGravity(toBt(gravity));
    triggerPairs_.reserve(kReservedTriggerPairs);
}

// Bodies go first and take their own shapes with them, which leaves only static shapes for the
// second loop. Both run while world_ still exists, since destroying either one removes it from the
// world.
Simulation::~Simulation() {
    while (!bodies_.empty()) destroyBody(*bodies_.back());
    while (!shapes_.empty()) destroyShape(*shapes_.back());
}

Body& Simulation::createBody(const BodyDef& def) {
    // Validating before the list is touched means that a refused def leaves no entry behind and
    // uses up no id.
    validate(def);
    // Ids come from one counter shared with shapes, so they rise in creation order but have gaps
    // within each list. The unique_ptr keeps the returned reference valid when the vector grows.
    bodies_.push_back(std::unique_ptr<Body>(new Body(*this, nextId_++, def)));
    Body& body = *bodies_.back();
    addBodyToWorld(body);
    return body;
}

void Simulation::addBodyToWorld(Body& body) {
    int group = btBroadphaseProxy::DefaultFilter;
    int mask = btBroadphaseProxy::AllFilter;
    if (body.isStatic()) {
        group = btBroadphaseProxy::StaticFilter;
        // Leaving the static group out of the mask means that two static bodies never form a pair,
        // which saves work as neither can move.
        mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    } else if (body.isKinematic()) {
        group = btBroadphaseProxy::KinematicFilter;
    }
    world_->addRigidBody(body.rigid_.get(), group, mask);
}

// Shapes are destroyed before the body because destroyShape() still reaches into its shape list
// and its rigid body. The rigid body then leaves the world before it is freed, since Bullet holds
// a plain pointer to it. Wheels go with the body that owns them, so references to them end here as
// well.
void Simulation::destroyBody(Body& body) {
    while (!body.shapes_.empty()) destroyShape(*body.shapes_.back());
    world_->removeRigidBody(body.rigid_.get());
    std::erase_if(bodies_, [&](const std::unique_ptr<Body>& b) { return b.get() == &body; });
}

Shape& Simulation::createShape(const ShapeDef& def, Body* body) {
    validate(def, body != nullptr);
    shapes_.push_back(std::unique_ptr<Shape>(new Shape(*this, nextId_++, def, body)));
    Shape& shape = *shapes_.back();
    if (body != nullptr) {
        body->shapes_.push_back(&shape);
        if (shape.standalone()) {
            // A trigger on a body usually overlaps that body, so each is told to ignore the other.
            // This is done before refreshShape() puts the trigger in the world, so no pair between
            // them gets started.
            shape.object_->setIgnoreCollisionCheck(body->rigid_.get(), true);
            body->rigid_->setIgnoreCollisionCheck(shape.object_.get(), true);
        }
    }
    // Does the actual insertion: a solid shape goes into its body's compound, an enabled
    // standalone one into the world. A shape created disabled stays out until setEnabled().
    refreshShape(shape);
    return shape;
}

// Every plain pointer to the shape has to be gone before the last line frees it: those in the
// trigger pairs, the world, the body's list, and the compound or the ignore list. The reference is
// dead once this returns.
void Simulation::destroyShape(Shape& shape) {
    forgetPairsOf(shape);
    if (shape.standalone()) {
        removeFromWorld(shape);
    }
    if (Body* body = shape.body_) {
        // Comes before the rebuild, so that the compound is not rebuilt from a list that still
        // names this shape.
        std::erase(body->shapes_, &shape);
        // The body's ignore list holds a plain pointer to the trigger's object, which is about to
        // be freed.
        if (shape.standalone()) body->rigid_->setIgnoreCollisionCheck(shape.object_.get(), false);
        else body->rebuildCompound();
    }
    std::erase_if(shapes_, [&](const std::unique_ptr<Shape>& s) { return s.get() == &shape; });
}

Wheel& Simulation::createWheel(Body& body, const WheelDef& def) {
    validate(def);
    // The order of creation is also the order in which updateWheels() visits the wheels.
    body.wheels_.push_back(std::unique_ptr<Wheel>(new Wheel(*this, body, def)));
    return *body.wheels_.back();
}

void Simulation::addToWorld(Shape& shape) {
    if (shape.inWorld_) return;
    // Static colliders and triggers on static bodies share the static group and mask each other
    // out. A trigger on a moving body gets the default group and can meet both kinds. Only
    // standalone shapes may come here, as the others have no object_.
    const bool moving = onMovingBody(&shape);
    const int group = moving ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
    const int mask =
        moving ? btBroadphaseProxy::AllFilter : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    world_->addCollisionObject(shape.object_.get(), group, mask);
    shape.object_->setUserIndex2(-1); // its box is worked out in full at the next step
    shape.inWorld_ = true;
}

void Simulation::removeFromWorld(Shape& shape) {
    // Makes the call harmless for a shape that is already out, for example one destroyed while
    // disabled.
    if (!shape.inWorld_) return;
    world_->removeCollisionObject(shape.object_.get());
    shape.inWorld_ = false;
}

void Simulation::refreshShape(Shape& shape) {
    // Pairs from the last step would otherwise go on reporting a disabled shape until the next
    // step rebuilds the list.
    if (!shape.enabled()) forgetPairsOf(shape);
    if (!shape.standalone()) {
        // A solid shape has no object of its own, so a change to its pose or enabled state can
        // only take effect through the body's compound.
        shape.body_->rebuildCompound();
        return;
    }
    // Set before the shape is added, so that it enters the world at its present place and not
    // where it was when it was disabled.
    shape.object_->setWorldTransform(toBt(shape.worldPose()));
    // A shape that is already in the world falls through to the last branch, which updates its box
    // at once; ray casts made before the next step then find it at the new place.
    if (shape.enabled() && !shape.inWorld_) addToWorld(shape);
    else if (!shape.enabled()) removeFromWorld(shape);
    else world_->updateSingleAabb(shape.object_.get());
}

// Drops the body's cached pairs so that a changed compound starts its contacts afresh.
void Simulation::refreshBodyContacts(Body& body) {
    btBroadphaseProxy* proxy = body.rigid_->getBroadphaseHandle();
    // Without a proxy the body is not in the world yet and has no pairs to drop.
    if (proxy == nullptr) return;
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
    // The changed compound may be larger or smaller, so the box is refreshed now and not left
    // until the next step.
    world_->updateSingleAabb(body.rigid_.get());
}

void Simulation::forgetPairsOf(const Shape& shape) {
    // The pairs hold plain pointers, and a shape may stand on either side of one.
    std::erase_if(triggerPairs_, [&](const TriggerPair& p) { return p.a == &shape || p.b == &shape; });
}

void Simulation::step(float dt) {
    // Checked before anything moves, so a refused dt leaves the world as it was. The negated
    // comparison also catches NaN.
    if (!(dt > 0.0f) || !std::isfinite(dt))
        throw DefinitionError("Simulation::step: dt must be a finite number above 0, got " + std::to_string(dt));
    // Drag and wheel forces are applied before Bullet steps, so they act in this step and not in
    // the next.
    for (const auto& body : bodies_) {
        body->applyDrag(dt);
        updateWheels(*body, dt);
    }
    // With 0 substeps Bullet advances exactly once by dt. It neither saves up leftover time nor
    // interpolates, so the caller has to pass the fixed step itself.
    world_->stepSimulation(dt, 0);
    for (const auto& body : bodies_) body->syncTriggerObjects(); // ray casts see them where the body is
    // Both collectors read the manifolds that the step has just left behind, so they have to run
    // after it.
    collectTriggerPairs();
    collectContactImpulses();
    // Its parity picks the wheel order in updateWheels().
    ++stepCount_;
}

// Each wheel's tyre sees the impulses of the wheels solved before it; alternating the order
// every step keeps that from steering a car that drives straight.
void Simulation::updateWheels(Body& body, float dt) {
    // Even steps visit four wheels as 0, 1, 2, 3 and odd steps as 3, 2, 1, 0.
    if (stepCount_ % 2 == 0)
        for (auto it = body.wheels_.begin(); it != body.wheels_.end(); ++it) (*it)->update(dt);
    else
        for (auto it = body.wheels_.rbegin(); it != body.wheels_.rend(); ++it) (*it)->update(dt);
}

void Simulation::collectContactImpulses() {
    // Cleared first, so the value covers this step alone; a body without contacts ends at 0.
    for (const auto& body : bodies_) body->contactImpulse_ = 0.0f;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            const Shape* a = shapeOf(m->getBody0(), point.m_index0);
            const Shape* b = shapeOf(m->getBody1(), point.m_index1);
            // Skips just this point and goes on with the others. Triggers are left out because
            // touching one is not a collision.
            if (a == nullptr || b == nullptr || a->isTrigger() || b->isTrigger()) continue;
            // Each contact point adds its share: two points with impulses 3 and 4 give the body 7.
            // Both bodies in a contact receive the full amount, and a static shape without a body
            // receives nothing.
            const float impulse = point.getAppliedImpulse();
            if (Body* ba = a->body()) ba->contactImpulse_ += impulse;
            // The second test keeps a contact between two shapes of the same body from being
            // counted twice.
            if (Body* bb = b->body(); bb && bb != a->body()) bb->contactImpulse_ += impulse;
        }
    }
}

void Simulation::collectTriggerPairs() {
    // Rebuilt from nothing each step; clear() keeps the reserved memory.
    triggerPairs_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            // Bullet keeps points for shapes that are merely close. Only a negative distance means
            // that they overlap.
            if (point.getDistance() >= 0.0f) continue;
            const Shape* a = shapeOf(m->getBody0(), point.m_index0);
            const Shape* b = shapeOf(m->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr || a == b) break;
            // A pair needs at least one trigger and at least one shape on a moving body, so a
            // trigger resting in static scenery is not reported.
            if (!(a->isTrigger() || b->isTrigger()) || !(onMovingBody(a) || onMovingBody(b))) break;
            // Two shapes of one body move together, and their overlap says nothing new.
            if (a->body() != nullptr && a->body() == b->body()) break;
            // Puts the lower id first. Shapes 7 and 3 are stored as (3, 7) whichever way round
            // Bullet lists them, so repeated pairs compare equal.
            if (b->id() < a->id()) std::swap(a, b);
            triggerPairs_.push_back({a, b, a->userId(), b->userId()});
            // One overlapping point is proof enough, so the rest of the manifold is not looked at.
            break;
        }
    }
    // Sorted by id and not by address or manifold order, so the list comes out in the same order
    // from run to run.
    std::sort(triggerPairs_.begin(), triggerPairs_.end(), [](const TriggerPair& x, const TriggerPair& y) {
        return x.a->id() != y.a->id() ? x.a->id() < y.a->id() : x.b->id() < y.b->id();
    });
    // std::unique only removes neighbours, so this depends on the sort above. Duplicates appear
    // when two shapes share several manifolds.
    triggerPairs_.erase(std::unique(triggerPairs_.begin(), triggerPairs_.end()), triggerPairs_.end());
}

std::optional<RayHit> Simulation::rayCast(glm::vec3 origin, glm::vec3 direction, float length,
                                          std::uint32_t layerMask) const {
    // Triggers count as hits here, and no body is ignored.
    return castRay(origin, direction, length, {layerMask, true, nullptr});
}

std::optional<RayHit> Simulation::castRay(glm::vec3 origin, glm::vec3 direction, float length,
                                          const RayOptions& options) const {
    const float directionLength = glm::length(direction);
    // Bad input gives no hit instead of an exception. The lower limit on the direction's length
    // keeps the division below away from zero, and summing the origin's parts tests all three at
    // once.
    if (!(length > 0.0f) || !std::isfinite(length) || !(directionLength > 1e-6f) || !std::isfinite(directionLength) ||
        !std::isfinite(origin.x + origin.y + origin.z))
        return std::nullopt;
    // Makes length a real distance whatever the size of the direction: (0, 0, 2) with length 10
    // ends 10 units ahead, and a hit at fraction 0.25 is 2.5 away.
    const glm::vec3 unit = direction / directionLength;
    const glm::vec3 end = origin + unit * length;
    RayFilter filter;
    filter.origin = toBt(origin);
    filter.layerMask = options.layerMask;
    filter.hitTriggers = options.hitTriggers;
    filter.ignore = options.ignore;
    // The pointer is cast without looking at the tag, so ignore has to be a body's object and not
    // a standalone shape's.
    if (options.ignore != nullptr) filter.ignoreBody = static_cast<const Body*>(options.ignore->getUserPointer());
    world_->rayTest(toBt(origin), toBt(end), filter);
    // Tests the shape rather than Bullet's own hit flag, because the filter sets it only for hits
    // it has accepted.
    if (filter.shape == nullptr) return std::nullopt;
    RayHit hit;
    hit.shape = filter.shape;
    hit.userId = filter.shape->userId();
    hit.distance = filter.m_closestHitFraction * length;
    hit.point = origin + unit * hit.distance;
    hit.normal = glm::normalize(toGlm(filter.normal));
    return hit;
}

// Covers the exact bits of each body's pose and velocities, so two runs give the same hash only if
// they match to the last bit, barring a chance collision. Bodies are taken in creation order, so
// making the same ones in another order changes the result. Static shapes without a body do not
// take part.
std::uint64_t Simulation::poseHash() const {
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto& body : bodies_) {
        const Pose pose = body->pose();
        hashVec(hash, pose.position);
        hashBytes(hash, &pose.rotation[0], sizeof(float) * 4);
        hashVec(hash, body->velocity());
        hashVec(hash, body->angularVelocity());
    }
    return hash;
}

} // namespace physics
