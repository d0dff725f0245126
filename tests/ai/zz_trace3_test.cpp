/*
 * Prints how a 400 kg car moves and turns over 20 frames of 1/50 s once its box collider is
 * switched off, to be read by eye since nothing is asserted.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "physics/physics_system.h"
#include "support/physics_car.h"

TEST(ZzTrace, Three) {
    engine::World w; w.log().setEcho(false);
    auto sys = physics::PhysicsSystem::install(w);
    testing_support::buildGround(w);
    auto& car = testing_support::buildCar(w, "Car", {0,0,0});
    auto rb = car.getComponent<physics::RigidBody>();
    rb->mass = 400;
    w.runFrames(1);
    // Switched off after one frame, so the wheels alone are left to carry the car.
    car.getComponent<physics::BoxCollider>()->setEnabled(false);
    for (int i = 0; i < 20; ++i) { w.frame(1/50.f); std::printf("i=%d y=%.3f vy=%.3f w=(%.2f,%.2f,%.2f)\n", i, car.transform().position().y, rb->velocity().y, rb->angularVelocity().x, rb->angularVelocity().y, rb->angularVelocity().z); }
}
