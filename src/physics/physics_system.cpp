/*
 * Keeps a Bullet-backed simulation and the scene's components in step with each other. Each step
 * copies scene changes into the simulation (syncIn), advances it, writes poses, velocities and
 * wheel states back (syncOut), then discards the edits that writing back caused. One record per
 * component ties it to its simulated counterpart, and revision numbers tell the system's own
 * writes from moves made by others. Ray casts between steps bring in only what was edited since.
 * Drawing blends the last two stepped poses between beginDraw and endDraw, which must be paired
 * before the next step.
 */
#include "physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <unordered_map>

#include "physics/box_collider.h"
#include "physics/capsule_collider.h"
#include "physics/drive_controller.h"
#include "physics/detail/drive_model.h"
#include "physics/mesh_collider.h"
#include "physics/physics_wheel.h"
#include "physics/rigid_body.h"
#include "physics/detail/simulation.h"
#include "physics/sphere_collider.h"

namespace physics {

namespace {

Pose worldPoseOf(const engine::SceneObject& o) { return {o.transform().position(), o.transform().rotation()}; }

// The pose of `o` in the frame of `frame`, ignoring scale.
Pose relativePose(const engine::SceneObject& frame, const engine::SceneObject& o) {
    // Scale is left out here on purpose: shapeDefOf bakes it into the shape's size and centre
    // instead.
    const glm::quat inv = glm::inverse(frame.transform().rotation());
    // Normalising takes out the rounding error of the quaternion product, so the simulation gets a
    // unit rotation.
    return {inv * (o.transform().position() - frame.transform().position()),
            glm::normalize(inv * o.transform().rotation())};
}

// Scales the corners directly, so the resulting mesh needs no scale of its own. An unknown name
// gives an empty mesh, which shapeDefOf turns into an error.
MeshData primitiveMesh(const std::string& name, glm::vec3 scale) {
    MeshData m;
    // Takes four corners in order round the face and adds two triangles sharing the diagonal a-c.
    // The indices are offset by the vertices already there: the second quad of a box starts at 4
    // and gets 4, 5, 6 and 4, 6, 7.
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (glm::vec3 v : {a, b, c, d}) m.vertices.push_back(v * scale);
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    };
    if (name == "plane") { // 10 × 10 in x and z, facing up
        // The corner order sets the facing: the edges (0, 0, 10) and (10, 0, 10) from the first
        // corner have a cross product along +y. Reversing the order would turn the face downwards.
        quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    } else if (name == "quad") {
        // Upright in the xy plane; by the same corner rule its normal points along -z.
        quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    } else if (name == "box" || name == "cube") {
        const float h = 0.5f;
        // Six faces in the order top, bottom, +z, -z, +x, -x, each wound so that its normal points
        // out of the box.
        quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});
        quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});
        quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});
        quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});
        quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
        quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});
    }
    return m;
}

} // namespace

// Holds the simulation and one record per physics component. The records live behind unique_ptr,
// so the plain pointers in the lookup maps and the queue survive the vectors growing and being
// sorted.
struct PhysicsSystem::Impl {
    struct BodyRec {
        engine::Handle<RigidBody> component;
        std::uint64_t serial = 0;
        engine::SceneObject* object = nullptr;
        Body* body = nullptr;
        // The transform's revision after this system last wrote or adopted its pose. A different
        // revision means that something else moved the object.
        unsigned writtenRevision = 0;
        Pose previous{}, current{}; // the last two stepped poses, for drawing in between
        bool drawnBetween = false;
        bool enabledSeen = true; // decides which object its colliders count as the body's
        bool rebuilt = false;    // made or dropped since its colliders were last looked at
    };
    // A collider's record. It has a shape only while there is something to simulate: a null shape
    // means not yet built, dropped, or refused by the simulation.
    struct ShapeRec {
        engine::Handle<ShapeCollider> component;
        std::uint64_t serial = 0;
        engine::SceneObject* object = nullptr;
        engine::SceneObject* owner = nullptr; // the object holding its rigid body, as last looked up
        Shape* shape = nullptr;
        engine::SceneObject* bodyObject = nullptr; // the owner it was built with
        unsigned colliderRevision = 0;
        // Compared only for a collider without a body; one on a body is placed relative to it and
        // travels along.
        unsigned transformRevision = 0;
        // Already in queuedShapes, so that several edits in one sync add it once.
        bool queued = false;
    };
    struct WheelRec {
        engine::Handle<PhysicsWheel> component;
        std::uint64_t serial = 0;
        engine::SceneObject* owner = nullptr;
        Wheel* wheel = nullptr;
        engine::SceneObject* bodyObject = nullptr;
        // Set by syncDrive. It reverses the flow of torques and steering: syncWheel stops pushing
        // the component's values, and syncOut copies the simulated ones back into it.
        bool driven = false;
    };
    struct DriveRec {
        engine::Handle<DriveController> component;
        std::uint64_t serial = 0;
        // The body the controller's model was built on; when the object's body is another one,
        // syncDrive builds the model again.
        Body* body = nullptr;
    };

    explicit Impl(engine::World& w) : world(w) {}

    engine::World& world;
    Simulation sim;
    // Starts at the largest value so that the first sync sees a difference and scans the whole
    // world.
    std::uint64_t seenStructure = ~0ull;
    std::uint64_t seenColliderEdits = ~0ull; // the world's collider edits the last ray sync saw
    std::uint64_t scannedUpTo = 0;           // the highest component serial already recorded
    // Records in creation (serial) order, so every sync walks the scene the same way each run.
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ShapeRec>> shapes;
    std::vector<std::unique_ptr<WheelRec>> wheels;
    std::vector<std::unique_ptr<DriveRec>> drives;
    // Looked up again whenever the scene's structure changes.
    std::unordered_map<const engine::SceneObject*, BodyRec*> bodyByObject;
    std::unordered_map<const engine::SceneObject*, std::vector<ShapeRec*>> shapesByObject;
    std::unordered_map<const engine::SceneObject*, std::vector<ShapeRec*>> shapesByOwner;
    std::unordered_map<std::uint64_t, WheelRec*> wheelBySerial;
    std::unordered_map<std::uint64_t, engine::Collider*> colliders; // by user id (= serial)
    // Plain pointers into `shapes`, so the queue has to be emptied before records are erased;
    // syncIn does this by running syncAllShapes ahead of forgetDestroyed.
    std::vector<ShapeRec*> queuedShapes;
    // Reused as the buffer for the world's edit list, which saves an allocation per sync.
    std::vector<engine::SceneObject*> edits;
    std::unordered_map<std::string, bool> reported;

    // Keyed by the full text: a body that fails to build in each step is logged once, while a
    // different message about the same object is still logged.
    void reportOnce(const std::string& line) {
        if (reported.emplace(line, true).second) world.log().error(line);
    }

    // ---- keeping the simulation in step with the scene

    void rescan() {
        // The new maximum is kept apart until the walk ends, because objects are not visited in
        // serial order. With scannedUpTo at 10 and serials met as 14, then 12, raising it at once
        // would skip 12 for good.
        std::uint64_t highest = scannedUpTo;
        for (const auto& o : world.objects())
            for (const auto& c : o->components()) {
                const std::uint64_t id = c->serial();
                if (c->destroyed() || id <= scannedUpTo) continue;
                highest = std::max(highest, id);
                if (auto* rb = dynamic_cast<RigidBody*>(c.get())) {
                    bodies.push_back(
                        std::make_unique<BodyRec>(BodyRec{.component = engine::Handle<RigidBody>(rb), .serial = id}));
                } else if (auto* sc = dynamic_cast<ShapeCollider*>(c.get())) {
                    shapes.push_back(std::make_unique<ShapeRec>(
                        ShapeRec{.component = engine::Handle<ShapeCollider>(sc), .serial = id}));
                } else if (auto* pw = dynamic_cast<PhysicsWheel*>(c.get())) {
                    wheels.push_back(std::make_unique<WheelRec>(
                        WheelRec{.component = engine::Handle<PhysicsWheel>(pw), .serial = id}));
                } else if (auto* dc = dynamic_cast<DriveController*>(c.get())) {
                    drives.push_back(std::make_unique<DriveRec>(
                        DriveRec{.component = engine::Handle<DriveController>(dc), .serial = id}));
                }
            }
        scannedUpTo = highest;
        auto bySerial = [](const auto& a, const auto& b) { return a->serial < b->serial; };
        std::sort(bodies.begin(), bodies.end(), bySerial);
        std::sort(shapes.begin(), shapes.end(), bySerial);
        std::sort(wheels.begin(), wheels.end(), bySerial);
        std::sort(drives.begin(), drives.end(), bySerial);
    }

    // Rebuilds the lookups from the records, so it has to follow rescan. Records whose component
    // is gone stay out of the maps but remain in the vectors until forgetDestroyed has released
    // what they hold.
    void indexRecords() {
        bodyByObject.clear();
        for (auto& r : bodies) {
            RigidBody* rb = r->component.get();
            r->object = rb ? &rb->object() : nullptr;
            // emplace leaves an existing key alone, and the records are sorted by serial, so the
            // lowest serial wins when an object has several.
            if (rb) bodyByObject.emplace(r->object, r.get()); // the object's first rigid body
        }
        shapesByObject.clear();
        for (auto& r : shapes)
            if (ShapeCollider* c = r->component.get()) {
                r->object = &c->object();
                shapesByObject[r->object].push_back(r.get());
            }
        wheelBySerial.clear();
        for (auto& r : wheels)
            if (r->component) wheelBySerial.emplace(r->serial, r.get());
        findOwners();
    }

    // Which object holds each collider's and wheel's rigid body; this changes only with the
    // structure and with a rigid body switched on or off.
    void findOwners() {
        shapesByOwner.clear();
        for (auto& r : shapes)
            if (ShapeCollider* c = r->component.get()) {
                // A null owner means that the collider stands alone and is placed in the world by
                // its own transform.
                r->owner = c->bodyObject();
                if (r->owner) shapesByOwner[r->owner].push_back(r.get());
            }
        for (auto& r : wheels)
            if (PhysicsWheel* w = r->component.get()) r->owner = w->bodyObject();
        // Remembers the switch positions this result is based on; syncIn compares them with the
        // current ones to decide whether to run this again.
        for (auto& r : bodies)
            if (RigidBody* rb = r->component.get()) r->enabledSeen = rb->enabled();
    }

    // Gives null both for a null object and for one without a rigid body. A record found may still
    // have no simulated body, so callers check `body` too.
    BodyRec* bodyRecOf(const engine::SceneObject* bodyObject) const {
        if (!bodyObject) return nullptr;
        auto it = bodyByObject.find(bodyObject);
        return it == bodyByObject.end() ? nullptr : it->second;
    }

    void dropShape(ShapeRec& r) {
        if (r.shape) sim.destroyShape(*r.shape);
        r.shape = nullptr;
    }

    // A body going away takes its shapes and wheels with it in the simulation.
    void dropBody(BodyRec& r) {
        if (!r.body) return;
        // These pointers have to be cleared before destroyBody runs: the comparison reads the
        // shape and wheel, which no longer exist afterwards.
        for (auto& s : shapes)
            if (s->shape && s->shape->body() == r.body) s->shape = nullptr;
        for (auto& w : wheels)
            if (w->wheel && &w->wheel->body() == r.body) w->wheel = nullptr;
        for (auto& d : drives)
            if (d->body == r.body) {
                // The drive model was built on this body and its wheels, so it goes first;
                // syncDrive makes a new one once the body is back.
                if (d->component) d->component->model_.reset();
                d->body = nullptr;
            }
        sim.destroyBody(*r.body);
        r.body = nullptr;
        // Tells syncIn to queue the colliders that belonged to this body.
        r.rebuilt = true;
    }

    // Drag and gravity may change while the body lives (off-road drag, weightless respawns).
    static void pushChangedSettings(const RigidBody& rb, Body& body) {
        // A negative or NaN drag becomes 0, because std::max keeps its first argument when the
        // comparison fails. An infinite one passes through and is stopped by the isfinite test,
        // leaving the body's earlier drag in place.
        const float drag = std::max(0.0f, rb.drag);
        const float angularDrag = std::max(0.0f, rb.angularDrag);
        if (std::isfinite(drag) && body.linearDrag() != drag) body.setLinearDrag(drag);
        if (std::isfinite(angularDrag) && body.angularDrag() != angularDrag) body.setAngularDrag(angularDrag);
        if (body.useGravity() != rb.useGravity) body.setUseGravity(rb.useGravity);
    }

    // Brings one body up to date in a fixed order: drop or build, settings, pose, velocity, then
    // forces. An inactive or disabled component loses its simulated body and returns early, so
    // forces pending on it are left untouched until it is simulated again.
    void syncBody(BodyRec& r) {
        RigidBody* rb = r.component.get();
        if (!rb || !rb->isActiveAndEnabled()) {
            dropBody(r);
            return;
        }
        engine::SceneObject& o = rb->object();
        if (r.body && rb->dirty_) dropBody(r); // settings changed: build it again
        if (!r.body) {
            BodyDef def;
            // Scenes hold only sound values (the loader refuses others); a bad one set later is
            // refused here with the object's name, never bent into range.
            def.mass = rb->mass;
            def.kinematic = rb->isKinematic;
            def.linearDrag = rb->drag;
            def.angularDrag = rb->angularDrag;
            def.useGravity = rb->useGravity;
            def.centerOfMass = rb->centerOfMass;
            def.pose = worldPoseOf(o);
            def.userId = rb->serial();
            try {
                // On failure the record stays without a body, so the next sync tries again and a
                // corrected value takes effect by itself.
                r.body = &sim.createBody(def);
            } catch (const std::exception& e) {
                reportOnce(fmt::format("RigidBody on '{}': {}", o.path(), e.what()));
                return;
            }
            r.rebuilt = true;
            // The component keeps the velocities of the last step, so a body rebuilt after a
            // settings change carries on moving instead of stopping dead.
            r.body->setVelocity(rb->velocity_);
            r.body->setAngularVelocity(rb->angularVelocity_);
            rb->dirty_ = false;
            // Marks the starting pose as already taken over; otherwise the check below would treat
            // it as a move by someone else.
            r.writtenRevision = o.transform().revision();
            // Both poses start out equal, so the first frames do not blend from the origin.
            r.previous = r.current = def.pose;
        }
        pushChangedSettings(*rb, *r.body);
        if (o.transform().revision() != r.writtenRevision) { // moved by someone else
            r.body->setPose(worldPoseOf(o));
            r.writtenRevision = o.transform().revision();
            r.previous = r.current = worldPoseOf(o); // a jump is not drawn as motion
        }
        // Only velocities set from outside are pushed. The copies that syncOut stores are already
        // the simulation's own.
        if (rb->velocitySet_) {
            r.body->setVelocity(rb->velocity_);
            r.body->setAngularVelocity(rb->angularVelocity_);
            rb->velocitySet_ = false;
        }
        // Forces and impulses gathered since the last sync are handed over once and then zeroed,
        // so they do not act again in the next step.
        if (rb->pendingForce_ != glm::vec3(0.0f)) r.body->addForce(rb->pendingForce_);
        if (rb->pendingImpulse_ != glm::vec3(0.0f)) r.body->addImpulse(rb->pendingImpulse_);
        rb->pendingForce_ = rb->pendingImpulse_ = glm::vec3(0.0f);
    }

    // Turns a collider component into a simulation shape with the object's scale worked into its
    // dimensions. `local` is relative to the body, or the world pose for a collider standing
    // alone.
    ShapeDef shapeDefOf(ShapeCollider& c, const Pose& local, glm::vec3 scale) {
        ShapeDef def;
        if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
            // A mirrored scale is made positive and a flat side gets a minimum thickness: size (2,
            // 1, 4) under scale (-1, 2, 0) becomes (2, 2, 0.001).
            def = ShapeDef::boxOfSize(glm::max(glm::abs(box->size * scale), glm::vec3(1e-3f)));
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
            // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1,
            // 3, 2) becomes 1.5.
            const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
            def = ShapeDef::sphere(std::max(sphere->radius * s, 1e-3f));
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
            // 0 is X and 2 is Z; any other value falls back to Y.
            const Axis axis = capsule->direction == 0 ? Axis::X : capsule->direction == 2 ? Axis::Z : Axis::Y;
            const float along = axis == Axis::X ? scale.x : axis == Axis::Z ? scale.z : scale.y;
            // The radius follows the larger of the two scales across the axis, the height the one
            // along it. Along Z with scale (2, 1, 3), radius 0.5 and height 2 become 1 and 6.
            const float across =
                axis == Axis::Y ? std::max(scale.x, scale.z) : std::max(scale.y, axis == Axis::X ? scale.z : scale.x);
            def = ShapeDef::capsule(std::max(capsule->radius * across, 1e-3f), std::max(capsule->height * along, 1e-3f),
                                    axis);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
            MeshData data = primitiveMesh(mesh->mesh.name, scale);
            // Caught in syncShape, which logs it and leaves the collider without a shape.
            if (data.indices.empty()) throw DefinitionError("mesh '" + mesh->mesh.name + "' has no collision shape");
            def = ShapeDef::triangleMesh(std::move(data));
        }
        // The centre is given in the object's own unscaled frame, so it is scaled first, then
        // rotated, then shifted. With position (0, 1, 0), no rotation, scale 2 and centre (0, 0.5,
        // 0) the shape sits at (0, 2, 0).
        def.localPose = {local.position + local.rotation * (c.center * scale), local.rotation};
        def.trigger = c.isTrigger;
        def.enabled = c.live();
        def.layer = c.object().layer();
        // The serial comes back in ray hits and trigger pairs, where colliderOf turns it into the
        // component again.
        def.userId = c.serial();
        return def;
    }

    // Decides whether a collider's shape is dropped, kept, switched off or built anew. It relies
    // on syncBody having run first, since it attaches the shape to whatever body the owner has
    // now.
    void syncShape(ShapeRec& r) {
        ShapeCollider* c = r.component.get();
        if (!c) {
            dropShape(r);
            return;
        }
        engine::SceneObject& o = c->object();
        engine::SceneObject* bodyObject = r.owner;
        BodyRec* owner = bodyRecOf(bodyObject);
        Body* body = owner ? owner->body : nullptr;
        if (bodyObject && !body) { // its body is not simulated (inactive, disabled): nothing to do
            dropShape(r);
            return;
        }
        // The object's own transform counts only when there is no body. For a collider on a body
        // it would change with the body's motion and force a rebuild after each step.
        const bool rebuild = !r.shape || r.bodyObject != bodyObject || r.shape->body() != body ||
                             r.colliderRevision != c->revision() ||
                             (!body && r.transformRevision != o.transform().revision());
        if (rebuild) {
            // A body's switched-off collider is kept (or made) switched off rather than dropped,
            // so the body's inertia still counts it: on the stand-in inertia of a shapeless body
            // the wheel suspension goes unstable.
            if (!c->live() && r.shape && body && r.shape->body() == body && r.bodyObject == bodyObject) {
                r.shape->setEnabled(false);
                // Storing the revision settles this change. Switching the collider on again gives
                // it a new revision, which leads past this branch to a full build.
                r.colliderRevision = c->revision();
                return;
            }
            dropShape(r);
            // Without a body there is no inertia to preserve, so a switched-off collider standing
            // alone needs no shape at all.
            if (!c->live() && !body) return; // made again when it comes back
            const Pose local = body ? relativePose(*bodyObject, o) : worldPoseOf(o);
            try {
                r.shape = &sim.createShape(shapeDefOf(*c, local, o.transform().lossyScale()), body);
            } catch (const std::exception& e) {
                reportOnce(fmt::format("{} on '{}': {}", c->kind(), o.path(), e.what()));
                return;
            }
            r.bodyObject = bodyObject;
            r.colliderRevision = c->revision();
            r.transformRevision = o.transform().revision();
            // Entered only once a shape exists, so user ids reported by the simulation can be
            // found here.
            colliders[c->serial()] = c;
        }
        // A changed layer is applied to the living shape; it alone is no reason to rebuild.
        if (r.shape->layer() != o.layer()) r.shape->setLayer(o.layer());
    }

    void syncWheel(WheelRec& r) {
        PhysicsWheel* w = r.component.get();
        if (!w) return; // dies with its body
        engine::SceneObject* bodyObject = r.owner;
        BodyRec* owner = bodyRecOf(bodyObject);
        if (!owner || !owner->body) {
            // Only the pointer is forgotten: the wheel itself went when its body was destroyed.
            r.wheel = nullptr;
            w->simulated_ = false;
            return;
        }
        // Radius, mass, suspension and grip are read only in this block, so changing them on a
        // living wheel has no effect until it is built again.
        if (!r.wheel || r.bodyObject != bodyObject) {
            WheelDef def;
            def.mountPoint = relativePose(*bodyObject, w->object()).position;
            def.radius = w->radius;
            def.mass = w->mass;
            def.suspensionRestLength = w->suspensionDistance;
            def.suspensionStiffness = w->suspensionSpring;
            def.suspensionDamping = w->suspensionDamper;
            // The simulation takes one grip value, so the two frictions are averaged: 1.0 forward
            // and 0.8 sideways give 0.9.
            def.grip = std::max(0.0f, (w->forwardFriction + w->sidewaysFriction) * 0.5f);
            def.userId = w->serial();
            try {
                r.wheel = &sim.createWheel(*owner->body, def);
            } catch (const std::exception& e) {
                reportOnce(fmt::format("PhysicsWheel on '{}': {}", w->object().path(), e.what()));
                return;
            }
            r.bodyObject = bodyObject;
        }
        r.wheel->setEnabled(w->live());
        if (!r.driven) { // a drive controller sets the torques of its own wheels
            // A torque or angle that is not a finite number counts as 0, and a negative brake
            // torque does too, which keeps bad input out of the solver.
            r.wheel->setMotorTorque(std::isfinite(w->motorTorque) ? w->motorTorque : 0.0f);
            r.wheel->setBrakeTorque(std::isfinite(w->brakeTorque) ? std::max(0.0f, w->brakeTorque) : 0.0f);
            r.wheel->setSteerAngle(std::isfinite(w->steerAngle) ? w->steerAngle : 0.0f);
        }
    }

    // Builds the controller's drive model once its body and all four wheels are simulated, which
    // is why it runs after syncWheel. The body must sit on the controller's own object.
    void syncDrive(DriveRec& r) {
        DriveController* d = r.component.get();
        if (!d) return;
        BodyRec* owner = bodyRecOf(&d->object());
        Body* body = owner ? owner->body : nullptr;
        if (!body || d->wheels.size() != 4) {
            d->model_.reset();
            r.body = nullptr;
            return;
        }
        // An existing model is kept as long as the body is the same, so the settings below are
        // read only when a model is built.
        if (d->model_ && r.body == body) return;
        std::array<Wheel*, 4> ws{};
        for (int i = 0; i < 4; ++i) {
            PhysicsWheel* pw = d->wheels[static_cast<std::size_t>(i)].get();
            auto it = pw ? wheelBySerial.find(pw->serial()) : wheelBySerial.end();
            if (it == wheelBySerial.end() || !it->second->wheel) return; // try again next step
            ws[static_cast<std::size_t>(i)] = it->second->wheel;
            it->second->driven = true;
        }
        DriveModelDef def;
        // Without all-wheel drive the rear wheels are the driven ones.
        def.drive = d->allWheelDrive ? DriveType::AllWheels : DriveType::RearWheels;
        def.maxSteerAngle = d->maxSteerAngle;
        def.engineTorque = d->engineTorque;
        def.topSpeed = d->topSpeed;
        def.reverseTopSpeed = d->reverseTopSpeed;
        def.slipLimit = std::max(0.0f, d->slipLimit);
        def.brakeTorque = std::max(0.0f, d->brakeTorque);
        def.handbrakeTorque = d->handbrakeTorque;
        def.airDrag = d->airDrag;
        def.downforce = d->downforce;
        try {
            d->model_ = std::make_unique<DriveModel>(*body, ws, def);
            // Recorded only after the model was built, so a failed attempt is repeated at the next
            // sync.
            r.body = body;
        } catch (const std::exception& e) {
            reportOnce(fmt::format("DriveController on '{}': {}", d->object().path(), e.what()));
        }
    }

    // ---- what changed since the last sync

    void queueShape(ShapeRec& r) {
        if (r.queued) return;
        r.queued = true;
        queuedShapes.push_back(&r);
    }

    // Needed when a body was dropped or made: its shapes vanished with the old body and have to be
    // attached to the new one.
    void queueShapesOwnedBy(const engine::SceneObject* o) {
        auto it = shapesByOwner.find(o);
        if (it == shapesByOwner.end()) return;
        for (ShapeRec* r : it->second) queueShape(*r);
    }

    // The colliders whose switch, shape, layer or (standing alone) place changed.
    void queueChangedShapesOf(const engine::SceneObject& o) {
        auto it = shapesByObject.find(&o);
        if (it == shapesByObject.end()) return;
        for (ShapeRec* r : it->second) {
            const ShapeCollider* c = r->component.get();
            if (!c) continue;
            // A shape on a body is left out here because its place follows the body, not the
            // object's transform revision.
            const bool movedAlone = r->shape && !r->shape->body() && r->transformRevision != o.transform().revision();
            const bool relayered = r->shape && r->shape->layer() != o.layer();
            if (c->revision() != r->colliderRevision || movedAlone || relayered) queueShape(*r);
        }
    }

    // An edited object: its colliders, and below it (unless it carries a simulated body, whose
    // colliders move with it) the colliders standing alone and the bodies it carried along.
    void lookAtEdited(engine::SceneObject& o, bool placeBodies) {
        queueChangedShapesOf(o);
        if (BodyRec* b = bodyRecOf(&o); b && b->body) {
            // Moves bodies only for ray casts, where syncBody does not run. During syncIn the flag
            // is false and syncBody takes over the new pose, resetting the drawing poses as well.
            if (placeBodies && b->component && o.transform().revision() != b->writtenRevision) {
                b->body->setPose(worldPoseOf(o));
                b->writtenRevision = o.transform().revision();
            }
            return;
        }
        // Moving a parent also moves the colliders below it. Branches without colliders are
        // skipped, and the recursion ends at each simulated body.
        for (engine::SceneObject* child : o.children())
            if (child->holdsColliders()) lookAtEdited(*child, placeBodies);
    }

    // The shapes queued, made again in creation order.
    void syncQueuedShapes() {
        std::sort(queuedShapes.begin(), queuedShapes.end(),
                  [](const ShapeRec* a, const ShapeRec* b) { return a->serial < b->serial; });
        for (ShapeRec* r : queuedShapes) {
            r->queued = false;
            syncShape(*r);
        }
        queuedShapes.clear();
    }

    void syncAllShapes() {
        // Every shape is visited below, so the queue is discarded. The flags must be reset with
        // it, or queueShape would ignore these records from then on.
        for (ShapeRec* r : queuedShapes) r->queued = false;
        queuedShapes.clear();
        for (auto& s : shapes) syncShape(*s);
    }

    // Takes the world's list of collider edits; false when it overflowed (look at everything).
    bool takeEdits(bool placeBodies) {
        if (!world.takeColliderEdits(edits)) return false;
        for (engine::SceneObject* o : edits) lookAtEdited(*o, placeBodies);
        return true;
    }

    // Runs bodies, shapes, wheels and drives in that order because each needs the ones before:
    // shapes and wheels attach to bodies, and a drive model takes finished wheels.
    void syncIn() {
        const bool restructured = world.structureRevision() != seenStructure;
        bool whole = true, ownersChanged = false;
        if (restructured) {
            rescan();
            seenStructure = world.structureRevision();
            indexRecords();
            // Taken and ignored: after a structural change all shapes are checked anyway.
            world.takeColliderEdits(edits);
        } else {
            whole = takeEdits(false);
        }
        for (auto& b : bodies) {
            // Cleared before syncBody so that afterwards it tells whether the body was made or
            // dropped in this very pass.
            b->rebuilt = false;
            syncBody(*b);
            if (b->rebuilt) queueShapesOwnedBy(b->object);
            if (const RigidBody* rb = b->component.get(); rb && rb->enabled() != b->enabledSeen) ownersChanged = true;
        }
        // Has to come before the shapes and wheels, which read the owner stored in their records.
        // A body switched off can pass its colliders to another object, so all shapes are checked
        // again.
        if (ownersChanged) findOwners();
        if (restructured || !whole || ownersChanged) syncAllShapes();
        else syncQueuedShapes();
        for (auto& w : wheels) syncWheel(*w);
        for (auto& d : drives) syncDrive(*d);
        // Last, because the passes above still go over records whose component is gone.
        if (restructured) forgetDestroyed();
    }

    // Before a ray cast: only what changed since the last sync and can be hit, so a physics
    // tick full of sensor rays neither walks every collider once per ray nor notices the
    // wheels spinning.
    void syncShapesForRays() {
        // New or removed objects need the full pass: the edit list does not replace rescan and
        // indexRecords.
        if (world.structureRevision() != seenStructure) {
            syncIn();
            seenColliderEdits = world.colliderEditRevision();
            return;
        }
        // The common case for many rays within one tick: no edits since the last look, so this
        // costs two comparisons.
        if (world.colliderEditRevision() == seenColliderEdits) return;
        seenColliderEdits = world.colliderEditRevision();
        if (takeEdits(true)) syncQueuedShapes();
        else syncAllShapes();
    }

    // Releases what dead components still hold, then erases their records. dropBody walks the
    // shape, wheel and drive records to clear their pointers, so the bodies are dropped before the
    // wheel records are erased.
    void forgetDestroyed() {
        for (auto& s : shapes)
            if (!s->component) {
                dropShape(*s);
                // The serial is kept in the record because the component can no longer be asked
                // for it.
                colliders.erase(s->serial);
            }
        std::erase_if(shapes, [](const auto& s) { return !s->component; });
        std::erase_if(drives, [](const auto& d) { return !d->component; });
        for (auto& b : bodies)
            if (!b->component) dropBody(*b);
        std::erase_if(bodies, [](const auto& b) { return !b->component; });
        std::erase_if(wheels, [](const auto& w) { return !w->component; });
    }

    static bool isFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    static bool isFinite(const Pose& p) {
        return isFinite(p.position) && std::isfinite(p.rotation.w) &&
               isFinite(glm::vec3(p.rotation.x, p.rotation.y, p.rotation.z));
    }

    // A body whose motion stopped being a number goes back to its last stepped pose, at rest, so
    // that nothing it touches or follows takes up the NaN.
    void putBack(BodyRec& r) {
        // `current` is still the last finite pose, since syncOut checks before it stores anything
        // from this step.
        r.body->setPose(r.current);
        r.body->setVelocity(glm::vec3(0.0f));
        r.body->setAngularVelocity(glm::vec3(0.0f));
        reportOnce(fmt::format(
            "RigidBody on '{}': its motion stopped being a number (mass {}); put back where it last was, at rest",
            r.component->object().path(), r.component->mass));
    }

    // Copies the results of the step into the components. Static bodies are passed over, as they
    // have no motion to report.
    void syncOut() {
        for (auto& rec : bodies) {
            BodyRec& r = *rec;
            RigidBody* rb = r.component.get();
            if (!rb || !r.body || r.body->isStatic()) continue;
            const Pose p = r.body->pose();
            if (!isFinite(p) || !isFinite(r.body->velocity()) || !isFinite(r.body->angularVelocity())) {
                putBack(r);
                continue;
            }
            engine::Transform& t = rb->object().transform();
            // A kinematic body is led by its transform, so its pose is not written back.
            if (!r.body->isKinematic()) t.setPositionAndRotation(p.position, p.rotation);
            // Taken after the write, so the next syncBody does not mistake the system's own update
            // for a jump.
            r.writtenRevision = t.revision();
            // The order matters: the old pose has to move to `previous` before `current` is
            // overwritten, or there would be nothing to blend.
            r.previous = r.current;
            r.current = p;
            rb->velocity_ = r.body->velocity();
            rb->angularVelocity_ = r.body->angularVelocity();
            rb->contactImpulse_ = r.body->contactImpulse();
        }
        for (auto& rec : wheels) {
            WheelRec& r = *rec;
            PhysicsWheel* w = r.component.get();
            if (!w || !r.wheel) continue;
            w->rpm_ = r.wheel->rpm();
            w->grounded_ = r.wheel->isGrounded();
            w->forwardSlip_ = r.wheel->forwardSlip();
            w->sidewaysSlip_ = r.wheel->sidewaysSlip();
            const Pose p = r.wheel->worldPose();
            w->posePosition_ = p.position;
            w->poseRotation_ = p.rotation;
            w->simulated_ = true;
            if (r.driven) {
                w->motorTorque = r.wheel->motorTorque();
                w->brakeTorque = r.wheel->brakeTorque();
                w->steerAngle = r.wheel->steerAngle();
            }
        }
    }

    // After a step everything is in sync; the bodies just written are the simulation's own.
    void settleAfterStep() {
        // Writing the poses in syncOut registers as edits too. Without discarding them, the first
        // ray after each step would look at all the moved objects again.
        world.takeColliderEdits(edits);
        seenColliderEdits = world.colliderEditRevision();
    }

    // Puts the transforms at a blend of the last two stepped poses: alpha 0 gives the previous
    // one, 1 the current one. From x = 2.0 to x = 2.4, an alpha of 0.25 draws at 2.1.
    void beginDraw(float alpha) {
        for (auto& rec : bodies) {
            BodyRec& r = *rec;
            RigidBody* rb = r.component.get();
            r.drawnBetween = false;
            if (!rb || !r.body || r.body->isStatic() || r.body->isKinematic()) continue;
            engine::Transform& t = rb->object().transform();
            if (t.revision() != r.writtenRevision) continue; // moved since the step: draw it where it is
            t.setPositionAndRotation(glm::mix(r.previous.position, r.current.position, alpha),
                                     glm::slerp(r.previous.rotation, r.current.rotation, alpha));
            r.drawnBetween = true;
        }
    }

    // Restores the exact stepped pose and takes over its revision. If this were left out, the next
    // syncBody would see a foreign revision and set the body to the blended pose.
    void endDraw() {
        for (auto& rec : bodies) {
            BodyRec& r = *rec;
            RigidBody* rb = r.component.get();
            // Objects that beginDraw left alone keep whatever pose they have.
            if (!r.drawnBetween || !rb) continue;
            engine::Transform& t = rb->object().transform();
            t.setPositionAndRotation(r.current.position, r.current.rotation);
            r.writtenRevision = t.revision();
            r.drawnBetween = false;
        }
    }

    engine::Collider* colliderOf(std::uint64_t userId) const {
        auto it = colliders.find(userId);
        return it == colliders.end() ? nullptr : it->second;
    }
};

PhysicsSystem::PhysicsSystem(engine::World& world) : impl_(std::make_unique<Impl>(world)), world_(world) {}

PhysicsSystem::~PhysicsSystem() {
    // Unregisters only itself, in case another system has been set on the world in the meantime.
    if (world_.physics() == this) world_.setPhysics(nullptr);
}

// The world is handed only a pointer and a reference. The caller owns the returned system and has
// to keep it for as long as the world is to have physics.
std::unique_ptr<PhysicsSystem> PhysicsSystem::install(engine::World& world) {
    auto system = std::make_unique<PhysicsSystem>(world);
    world.setPhysics(system.get());
    world.provide<PhysicsSystem>(*system);
    return system;
}

// settleAfterStep has to follow syncOut, since it discards the edits that syncOut causes.
void PhysicsSystem::step(float dt) {
    impl_->syncIn();
    impl_->sim.step(dt);
    impl_->syncOut();
    impl_->settleAfterStep();
}

// Appends to `out` without clearing it. A pair is left out when either collider is unknown or has
// been destroyed since its shape was made.
void PhysicsSystem::overlaps(std::vector<engine::ContactPair>& out) {
    for (const TriggerPair& p : impl_->sim.triggerPairs()) {
        engine::Collider* a = impl_->colliderOf(p.userIdA);
        engine::Collider* b = impl_->colliderOf(p.userIdB);
        if (a && b && !a->destroyed() && !b->destroyed()) out.push_back({a, b});
    }
}

void PhysicsSystem::beginDraw(float alpha) { impl_->beginDraw(alpha); }
void PhysicsSystem::endDraw() { impl_->endDraw(); }

std::optional<RaycastHit> PhysicsSystem::raycast(const glm::vec3& origin, const glm::vec3& direction, float length,
                                                 engine::LayerMask mask) const {
    impl_->syncShapesForRays(); // so colliders switched on or off since the last step count
    auto hit = impl_->sim.rayCast(origin, direction, length, mask.bits);
    if (!hit) return std::nullopt;
    engine::Collider* c = impl_->colliderOf(hit->userId);
    // A hit on a collider that is already destroyed, but whose shape still exists, is reported as
    // no hit.
    if (!c || c->destroyed()) return std::nullopt;
    return RaycastHit{c, hit->point, hit->normal, hit->distance};
}

std::uint64_t PhysicsSystem::poseHash() const { return impl_->sim.poseHash(); }

} // namespace physics
