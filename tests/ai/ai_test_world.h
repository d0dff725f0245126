// Small worlds for the AI-car tests: a game world with a scene of a chosen name, an AI car built
// from scene components, and a way to run single steps of the driver with chosen speeds.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ai/CarPropEngine.h"
#include "physics/physics_system.h"
#include "support/ai_circuit.h"
#include "support/game_world.h"

// The driver's steps are private; tests run them one at a time.
struct CarPropEngineAccess {
    static void Sensors(CarPropEngine& c) { c.Sensors(); }
    static void ApplySteer(CarPropEngine& c) { c.ApplySteer(); }
    static void Drive(CarPropEngine& c) { c.Drive(); }
    static void DriveInverse(CarPropEngine& c) { c.DriveInverse(); }
    static void CheckWaypointDistance(CarPropEngine& c) { c.CheckWaypointDistance(); }
    static void Braking(CarPropEngine& c) { c.Braking(); }
    static void LerpToSteerAngle(CarPropEngine& c) { c.LerpToSteerAngle(); }
    static void WatchRespawnAndSave(CarPropEngine& c) { c.WatchRespawnAndSave(); }
    static void Mio(CarPropEngine& c) { c.Mio(); }
    static void BeginBlinking(CarPropEngine& c) { c.startRoutine(c.BeginBlinking()); }
};

namespace ai_test {

using Access = CarPropEngineAccess;

struct AiWorld {
    testing_support::GameWorld game;
    std::unique_ptr<physics::PhysicsSystem> physics;
    engine::World& world = game.world;

    explicit AiWorld(bool withPhysics = true) {
        if (withPhysics) physics = physics::PhysicsSystem::install(game.world);
    }
    // Loads a scene of that name built by `build`, and runs its start calls.
    template <class F>
    void load(const std::string& scene, F build) {
        game.load(scene, [build](engine::World& w) { build(w); });
    }
    // One frame of exactly one physics step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(engine::Time::kPhysicsStep);
    }
    void seconds(double s) { game.seconds(s); }
    int logCount(const std::string& line) { return static_cast<int>(game.world.log().count(line)); }
};

// Waypoints along +z at pivot height, 10 m apart, starting 10 m ahead.
inline std::vector<glm::vec3> straightAhead(int n) {
    std::vector<glm::vec3> pts;
    for (int i = 0; i < n; ++i) pts.push_back({0, 0, 10.0f * static_cast<float>(i + 1)});
    return pts;
}

} // namespace ai_test
