// The physics as the world sees it: steps the simulation with the scene's rigid bodies,
// colliders and wheels, reports trigger overlaps, and answers ray casts.
#pragma once
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/engine.h"

namespace physics {

struct RaycastHit {
    engine::Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsSystem : public engine::PhysicsBackend {
public:
    explicit PhysicsSystem(engine::World& world);
    ~PhysicsSystem() override;

    void step(float dt) override;
    void overlaps(std::vector<engine::ContactPair>& out) override;
    void beginDraw(float alpha) override;
    void endDraw() override;

    // The nearest collider along the ray on the given layers; trigger volumes count, a collider
    // that contains the origin does not.
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float length,
                                      engine::LayerMask mask = {0xffffffffu}) const;

    // A hash of every body's pose, to check that runs repeat.
    std::uint64_t poseHash() const;

    // Installs a physics system on a world (as its backend and its PhysicsSystem service).
    static std::unique_ptr<PhysicsSystem> install(engine::World& world);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    engine::World& world_;
};

} // namespace physics
