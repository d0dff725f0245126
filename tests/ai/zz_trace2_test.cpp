/*
 * Sets an AI car without a path on a flat box and prints its height, vertical speed, gravity flag,
 * wheel contact and box state every third frame for 90 frames. It asserts nothing; the printed
 * trace is its result. Physics is installed before the load builds the bodies.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "physics/physics_system.h"
#include "support/ai_circuit.h"
#include "support/game_world.h"

TEST(ZzTrace, Two) {
    testing_support::GameWorld game;
    auto physics = physics::PhysicsSystem::install(game.world);
    CarPropEngine* car = nullptr;
    game.load("TestCircuit", [&](engine::World& w) {
        ai_support::addBox(w, "Ground", {0, -0.5f, 0}, {400, 1, 400});
        car = &ai_support::buildAiCar(w, "IA1", {0,0,0}, 0, nullptr);
    });
    auto rb = car->object().getComponent<physics::RigidBody>();
    for (int s = 0; s < 30; ++s) {
        game.frames(3);
        auto p = car->transform().position();
        std::printf("f=%d y=%.3f vy=%.2f grav=%d grounded=%d rpm=%.1f shapeEnabled=%d\n", (s+1)*3, p.y, rb->velocity().y, rb->useGravity, car->wheelFL->isGrounded(), car->wheelFL->rpm(),
          car->object().getComponent<physics::BoxCollider>()->enabled());
    }
}
