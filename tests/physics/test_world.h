// Small worlds for the physics tests: flat ground and a car-sized body on four wheels.
#pragma once
#include <glm/gtc/quaternion.hpp>
#include "physics/detail/simulation.h"
#include "physics/physics.h"

namespace physics::testworld {

constexpr int groundLayer = 8;

// A 6 km square of road as a static triangle mesh, top face at y = 0.
inline Shape& addGround(Simulation& sim, std::uint64_t userId = 900) {
    MeshData mesh;
    mesh.vertices = {{-3000, 0, -3000}, {3000, 0, -3000}, {3000, 0, 3000}, {-3000, 0, 3000}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    ShapeDef def = ShapeDef::triangleMesh(mesh);
    def.layer = groundLayer;
    def.userId = userId;
    return sim.createShape(def);
}

inline BodyDef carBodyDef(glm::vec3 position = {0.0f, 0.6f, 0.0f}, float headingDegrees = 0.0f) {
    BodyDef def;
    def.mass = 1200.0f;
    def.centerOfMass = {0.0f, -0.2f, 0.0f};
    def.pose.position = position;
    def.pose.rotation = glm::angleAxis(glm::radians(headingDegrees), glm::vec3(0, 1, 0));
    return def;
}

// Car body with a solid box collider; wheels are added by the caller.
inline Body& addCarBody(Simulation& sim, glm::vec3 position = {0.0f, 0.6f, 0.0f}, float headingDegrees = 0.0f) {
    Body& body = sim.createBody(carBodyDef(position, headingDegrees));
    ShapeDef box = ShapeDef::box({0.9f, 0.35f, 2.1f});
    box.localPose.position = {0.0f, 0.2f, 0.0f};
    box.userId = 1;
    sim.createShape(box, &body);
    return body;
}

// Four plain wheels at the corners, front pair first (left, right), then rear.
inline std::array<Wheel*, 4> addFourWheels(Simulation& sim, Body& body) {
    std::array<Wheel*, 4> wheels{};
    const glm::vec3 mounts[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    for (int i = 0; i < 4; ++i) {
        WheelDef def;
        def.mountPoint = mounts[i];
        wheels[i] = &sim.createWheel(body, def);
    }
    return wheels;
}

inline void run(Simulation& sim, float seconds) {
    const int steps = static_cast<int>(seconds / fixedStep + 0.5f);
    for (int i = 0; i < steps; ++i) sim.step();
}

} // namespace physics::testworld
