/*
 * Puts four AI cars on the grid of the test circuit and prints the position, speed and driving
 * state of one of them four times a second. It asserts nothing, and the environment chooses the
 * car and the length of the run.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "physics/physics_system.h"
#include "support/ai_circuit.h"
#include "support/game_world.h"

TEST(ZzTrace, Four) {
    testing_support::GameWorld game;
    auto physics = physics::PhysicsSystem::install(game.world);
    std::vector<CarPropEngine*> cars;
    game.load("TestCircuit", [&](engine::World& w) {
        auto circuit = ai_support::buildCircuit(w);
        for (int i = 0; i < 4; ++i) cars.push_back(&ai_support::buildAiCar(w, "IA" + std::to_string(i+1), ai_support::gridSlot(i), 0, circuit.path));
    });
    // CAR is an index into the four cars, 0 to 3, and car 1 is taken when it is unset.
    int which = std::getenv("CAR") ? std::atoi(std::getenv("CAR")) : 1;
    auto* car = cars[which];
    // Each turn plays 15 frames, a quarter second, so the default of 60 s prints 240 lines.
    for (int s = 0; s < 4*(std::getenv("SECS") ? std::atoi(std::getenv("SECS")) : 60); ++s) {
        game.frames(15);
        auto p = car->transform().position();
        auto f = car->transform().forward();
        std::printf("t=%.2f pos=(%.1f,%.2f,%.1f) fwd=(%.2f,%.2f,%.2f) v=%.1f node=%d steer=%.1f tgt=%.1f max=%.1f avoid=%d brake=%d back=%d out=%d await=%d ms=%.1f\n",
            (s+1)/4.0, p.x,p.y,p.z, f.x,f.y,f.z, car->currentSpeed, car->currentNode, car->wheelFL->steerAngle, car->targetSteerAngle,
            car->maxSteerAngle, car->avoiding, car->isBraking, car->isDrivingBackwards, car->circuitOut, car->awaitingRespawn, car->maxSpeed);
    }
}
