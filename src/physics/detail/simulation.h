// The physics world: owns bodies, shapes and wheels, steps at a fixed rate, answers ray casts and
// reports the overlapping trigger pairs of the last step. Several can live in one process.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/time.h"
#include "physics/detail/body.h"
#include "physics/detail/shape.h"
#include "physics/detail/types.h"
#include "physics/detail/wheel.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace physics {

constexpr float fixedStep = engine::Time::kPhysicsStep;

class Simulation {
public:
    explicit Simulation(glm::vec3 gravity = {0.0f, -9.81f, 0.0f});
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;
    ~Simulation();

    Body& createBody(const BodyDef& def);
    void destroyBody(Body& body); // with its shapes and wheels
    Shape& createShape(const ShapeDef& def, Body* body = nullptr);
    void destroyShape(Shape& shape);
    Wheel& createWheel(Body& body, const WheelDef& def);

    // Wheels push, drag slows, Bullet integrates and collides, trigger pairs are collected.
    void step(float dt = fixedStep);
    std::uint64_t stepCount() const { return stepCount_; }
    glm::vec3 gravity() const { return gravity_; }

    // Nearest enabled shape on a layer of the mask. Triggers are hit; a shape that contains the
    // origin is not. A zero direction or a length of 0 or less hits nothing.
    std::optional<RayHit> rayCast(glm::vec3 origin, glm::vec3 direction, float length,
                                  std::uint32_t layerMask = allLayers) const;

    // Overlapping pairs found by the last step, sorted by (a, b) creation order.
    const std::vector<TriggerPair>& triggerPairs() const { return triggerPairs_; }

    // FNV-1a over every body's pose and velocity, in creation order.
    std::uint64_t poseHash() const;

    const std::vector<std::unique_ptr<Body>>& bodies() const { return bodies_; }

private:
    friend class Body;
    friend class Shape;
    friend class Wheel;
    struct RayOptions {
        std::uint32_t layerMask = allLayers;
        bool hitTriggers = true;
        const btCollisionObject* ignore = nullptr;
    };
    std::optional<RayHit> castRay(glm::vec3 origin, glm::vec3 direction, float length, const RayOptions& options) const;
    void addToWorld(Shape& shape);
    void removeFromWorld(Shape& shape);
    void refreshShape(Shape& shape);
    void addBodyToWorld(Body& body);
    void refreshBodyContacts(Body& body);
    void forgetPairsOf(const Shape& shape);
    void updateWheels(Body& body, float dt);
    void collectTriggerPairs();
    void collectContactImpulses();

    glm::vec3 gravity_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<Body>> bodies_;
    std::vector<std::unique_ptr<Shape>> shapes_;
    std::vector<TriggerPair> triggerPairs_;
    std::uint32_t nextId_ = 0;
    std::uint64_t stepCount_ = 0;
};

} // namespace physics
