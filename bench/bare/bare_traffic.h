// The yardstick for the city's frame: the same cars in a plain Bullet world, with nothing of the
// game around them. Every static box of the scene goes in as a collision object (trigger volumes
// without contact response), every car as a Bullet ray-cast vehicle on four wheels, and each AI
// car casts its seven sensor rays per step and steers for its next waypoint. One step is 0.02 s,
// as in the game.
#pragma once
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>
#include <memory>
#include <vector>

namespace bare {

// The box's pose is in world space and its size is given as half extents, as btBoxShape takes it,
// so a full 4 m side is stored as 2.
struct StaticBox {
    btVector3 centre, halfExtents;
    btQuaternion rotation;
    bool trigger = false;
};

// The position is the car's own origin, not its centre of mass; addCar works out the shift. With a
// path given, nextWaypoint must be a valid index into it, because drive reads the point unchecked
// and then keeps its progress in this same field.
struct CarStart {
    btVector3 position;
    btQuaternion rotation;
    bool sensors = false;             // an AI car: seven rays per step and a path to follow
    std::vector<btVector3> waypoints; // its path, in order
    int nextWaypoint = 0;
};

constexpr float kStep = 0.02f;
constexpr float kSensorLength = 6.0f;
constexpr float kSensorAngle = 30.0f;
// Measured in three dimensions from the car's centre of mass.
constexpr float kWaypointRadius = 12.0f;

// Wheel rays that see neither their own chassis nor trigger volumes.
class WheelRays : public btVehicleRaycaster {
public:
    // Both are held by reference: the world and the chassis must outlive this object.
    WheelRays(btDynamicsWorld& world, const btCollisionObject& chassis) : world_(world), chassis_(chassis) {}

    // Returns the body under the wheel, or null to leave the wheel in the air. The vehicle turns
    // m_distFraction back into a suspension length, so it must be the fraction along this same
    // ray.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Filter : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* own;
            Filter(const btVector3& a, const btVector3& b, const btCollisionObject* o) : ClosestRayResultCallback(a, b), own(o) {}
            // Rejecting here, before a hit is recorded, lets the ray carry on to the road beneath.
            // Checked after the cast instead, a trigger volume lying nearer than the road would
            // hide it and the wheel would lose its ground.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return object != own && !(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
                       ClosestRayResultCallback::needsCollision(proxy);
            }
        } ray(from, to, &chassis_);
        world_.rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(ray.m_collisionObject);
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld& world_;
    const btCollisionObject& chassis_;
};

class Traffic {
public:
    Traffic(const std::vector<StaticBox>& boxes, std::vector<CarStart> cars)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity({0, -9.81f, 0});
        for (const StaticBox& b : boxes) addStatic(b);
        for (CarStart& c : cars) addCar(std::move(c));
    }

    // Statics, shapes and cars are declared after world_ and so are destroyed before it. They are
    // taken out first, or the world would be left with pointers to freed objects while it shuts
    // down.
    ~Traffic() {
        for (auto& car : cars_) world_.removeAction(car.vehicle.get());
        for (auto& car : cars_) world_.removeRigidBody(car.body.get());
        for (auto& o : statics_) world_.removeRigidBody(o.get());
    }

    // Sensors and controls come first, working on the poses the last step left; the vehicles then
    // use the new steering and forces inside stepSimulation. Cars without sensors are never driven
    // but still cost their wheels and body.
    void step() {
        for (Car& car : cars_) {
            if (car.start.sensors) {
                sensors(car);
                drive(car);
            }
        }
        // Zero substeps makes Bullet advance by exactly the time given, in one step. Its default
        // fixed step of 1/60 s would not match 0.02 s.
        world_.stepSimulation(kStep, 0);
    }

    // A running total over all cars and steps since construction, not a figure per step.
    int rayHits() const { return rayHits_; }
    int waypointsReached() const { return waypointsReached_; }
    std::size_t carCount() const { return cars_.size(); }

private:
    // Members are destroyed in reverse order, so the vehicle goes before the rays and body it
    // points to, and the body before its motion state and shape. Each sits on the heap, so those
    // pointers stay good when cars_ grows and moves its elements.
    struct Car {
        CarStart start;
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<WheelRays> rays;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };

    void addStatic(const StaticBox& b) {
        shapes_.push_back(std::make_unique<btBoxShape>(b.halfExtents));
        // A fixed rigid body rather than a bare collision object: the vehicle's wheels stand only
        // on rigid bodies.
        auto object = std::make_unique<btRigidBody>(0.0f, nullptr, shapes_.back().get());
        // With no motion state the pose is set by hand, and before the body is added, because the
        // broadphase takes its bounds from the pose at that moment.
        object->setWorldTransform(btTransform(b.rotation, b.centre));
        if (b.trigger) object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Static boxes are masked from one another, so no pairs are made between them; cars and
        // rays still meet them.
        world_.addRigidBody(object.get(), btBroadphaseProxy::StaticFilter,
                            btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics_.push_back(std::move(object));
    }

    // The AI car's size: a 1.76 × 1.2 × 4.7 m box, 400 kg, the centre of mass 0.3 m low, wheels of
    // 0.33 m at ±0.83 across and ±1.35 along.
    void addCar(CarStart start) {
        Car car;
        car.start = std::move(start);
        // Bullet puts a body's origin at its centre of mass. Shapes and wheels are therefore
        // shifted by the opposite of this offset: the chassis box at 0.21 ends up 0.51 above the
        // body's origin, the wheel mounts at 0.3.
        const btVector3 centreOfMass{0, -0.3f, 0};
        car.shape = std::make_unique<btCompoundShape>();
        chassis_.push_back(std::make_unique<btBoxShape>(btVector3(0.88f, 0.6f, 2.35f)));
        car.shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.21f, -0.05f) - centreOfMass),
                                 chassis_.back().get());
        const float mass = 400.0f;
        btVector3 inertia;
        car.shape->calculateLocalInertia(mass, inertia);
        // The offset is turned with the car before it is added; an upright car starting at height
        // 1 gets its body at 0.7.
        const btTransform pose(car.start.rotation, car.start.position + quatRotate(car.start.rotation, centreOfMass));
        car.motion = std::make_unique<btDefaultMotionState>(pose);
        car.body = std::make_unique<btRigidBody>(mass, car.motion.get(), car.shape.get(), inertia);
        // A body that fell asleep would no longer be moved, and setting a wheel's engine force
        // does not wake it.
        car.body->setActivationState(DISABLE_DEACTIVATION);
        car.body->setDamping(0.1f, 0.05f);
        world_.addRigidBody(car.body.get());
        car.rays = std::make_unique<WheelRays>(world_, *car.body);
        car.vehicle = std::make_unique<btRaycastVehicle>(tuning_, car.body.get(), car.rays.get());
        car.vehicle->setCoordinateSystem(0, 1, 2);
        // This nesting fixes the wheel numbers: 0 front and 1 rear at negative x, 2 front and 3
        // rear at positive x. drive steers 0 and 2 on the strength of it.
        for (float x : {-0.83f, 0.83f})
            for (float z : {1.35f, -1.35f}) {
                btWheelInfo& w = car.vehicle->addWheel(btVector3(x, 0, z) - centreOfMass, {0, -1, 0}, {-1, 0, 0}, 0.3f, 0.33f,
                                                       tuning_, z > 0);
                w.m_suspensionStiffness = 40.0f;
                w.m_wheelsDampingRelaxation = 2.3f;
                w.m_wheelsDampingCompression = 4.4f;
                w.m_frictionSlip = 1.2f;
                w.m_rollInfluence = 0.1f;
            }
        world_.addAction(car.vehicle.get());
        cars_.push_back(std::move(car));
    }

    // Right side three rays, left side three, then the last straight one from the left, all from
    // the nose; triggers count, the car's own body does not.
    void sensors(Car& car) {
        const btTransform& t = car.body->getWorldTransform();
        const btVector3 forward = quatRotate(t.getRotation(), {0, 0, 1});
        const btVector3 up = quatRotate(t.getRotation(), {0, 1, 0});
        const btVector3 right = quatRotate(t.getRotation(), {1, 0, 0});
        // 0.5 up from the centre of mass is 0.2 above the car's own origin, which lies 0.3 higher.
        const btVector3 nose = t.getOrigin() + forward * 0.5f + up * 0.5f;
        const btVector3 origins[2] = {nose + right * 0.2f, nose - right * 0.2f};
        // Positive angles turn towards the right. Five times 30 is 150 degrees, so rays 2 and 5
        // look backwards, at a quarter of the length: 1.5 m. Ray 6 repeats ray 3, so whatever it
        // meets is counted twice.
        const float angles[7] = {0, kSensorAngle, 5 * kSensorAngle, 0, -kSensorAngle, -5 * kSensorAngle, 0};
        for (int r = 0; r < 7; ++r) {
            const btVector3 direction = forward.rotate(up, btRadians(angles[r]));
            const float length = (r == 2 || r == 5) ? kSensorLength * 0.25f : kSensorLength;
            const btVector3& from = origins[r < 3 ? 0 : 1];
            const btVector3 to = from + direction * length;
            struct NotOwn : btCollisionWorld::ClosestRayResultCallback {
                const btCollisionObject* own;
                NotOwn(const btVector3& a, const btVector3& b, const btCollisionObject* o) : ClosestRayResultCallback(a, b), own(o) {}
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    return proxy->m_clientObject != own && ClosestRayResultCallback::needsCollision(proxy);
                }
            } ray(from, to, car.body.get());
            world_.rayTest(from, to, ray);
            rayHits_ += ray.hasHit();
        }
    }

    void drive(Car& car) {
        auto& points = car.start.waypoints;
        float steer = 0.0f;
        if (!points.empty()) {
            const btTransform& t = car.body->getWorldTransform();
            btVector3 target = points[static_cast<std::size_t>(car.start.nextWaypoint)];
            if ((target - t.getOrigin()).length() < kWaypointRadius) {
                // Wraps round to make the path a loop: of four points, 3 is followed by 0. At most
                // one waypoint is passed per step.
                car.start.nextWaypoint = (car.start.nextWaypoint + 1) % static_cast<int>(points.size());
                ++waypointsReached_;
                target = points[static_cast<std::size_t>(car.start.nextWaypoint)];
            }
            const btVector3 local = t.invXform(target);
            const float distance = local.length();
            // The sideways share of the direction to the target scales the 35 degree lock. A
            // target 3 m right and 4 m ahead is 5 m off, giving 0.6 of it, 21 degrees; the test
            // avoids dividing by zero.
            steer = distance > 0.0f ? local.x() / distance * btRadians(35.0f) : 0.0f;
        }
        const bool slow = car.vehicle->getCurrentSpeedKmHour() < 40.0f;
        for (int w = 0; w < 4; ++w) {
            if (w == 0 || w == 2) car.vehicle->setSteeringValue(steer, w);
            // A wheel keeps its force until told otherwise, so the zero has to be set too. Below
            // 40 km/h the four wheels push 3200 N together; above it the car coasts.
            car.vehicle->applyEngineForce(slow ? 800.0f : 0.0f, w);
        }
    }

    // Order matters: the world is built from pointers to the four members before it and must be
    // destroyed ahead of them.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btRaycastVehicle::btVehicleTuning tuning_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> statics_;
    std::vector<std::unique_ptr<btBoxShape>> chassis_;
    std::vector<Car> cars_;
    int rayHits_ = 0;
    int waypointsReached_ = 0;
};

} // namespace bare
