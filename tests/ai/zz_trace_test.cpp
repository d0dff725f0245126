#include <gtest/gtest.h>
#include <cstdio>
#include "physics/physics_system.h"
#include "support/ai_circuit.h"
#include "support/game_world.h"

TEST(ZzTrace, One) {
    testing_support::GameWorld game;
    auto physics = physics::PhysicsSystem::install(game.world);
    CarPropEngine* car = nullptr;
    game.load("TestCircuit", [&](engine::World& w) {
        auto circuit = ai_support::buildCircuit(w);
        car = &ai_support::buildAiCar(w, "IA1", ai_support::gridSlot(0), 0, circuit.path);
    });
    for (int s = 0; s < 60; ++s) {
        game.seconds(1);
        auto p = car->transform().position();
        auto f = car->transform().forward();
        std::printf("t=%d pos=(%.1f,%.2f,%.1f) fwd=(%.2f,%.2f,%.2f) v=%.1f node=%d steer=%.1f tgt=%.1f max=%.1f avoid=%d brake=%d back=%d out=%d await=%d ms=%.1f\n",
            s+1, p.x,p.y,p.z, f.x,f.y,f.z, car->currentSpeed, car->currentNode, car->wheelFL->steerAngle, car->targetSteerAngle,
            car->maxSteerAngle, car->avoiding, car->isBraking, car->isDrivingBackwards, car->circuitOut, car->awaitingRespawn, car->maxSpeed);
    }
}
