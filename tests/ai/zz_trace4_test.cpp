/*
 * Builds a car from a box and four wheels directly in the simulation, with no world or components
 * around it, lets it settle, then disables the box and prints 15 steps of its motion and first
 * wheel. It asserts nothing.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "physics/simulation.h"

TEST(ZzTrace, Four) {
    physics::Simulation sim;
    // The centre at -0.5 and a height of 1 put the ground's top at y = 0.
    physics::BodyDef g; g.mass = 0; g.pose.position = {0,-0.5f,0};
    auto& ground = sim.createBody(g);
    sim.createShape(physics::ShapeDef::boxOfSize({400,1,400}), &ground);
    physics::BodyDef d; d.mass = 400; d.pose.position = {0,0.6f,0}; d.centerOfMass = {0,-0.3f,0};
    auto& car = sim.createBody(d);
    auto sd = physics::ShapeDef::boxOfSize({1.8f,0.8f,4.2f}); sd.localPose.position = {0,0.3f,0};
    auto& shape = sim.createShape(sd, &car);
    for (glm::vec3 m : {glm::vec3{-0.8f,0,1.3f}, {0.8f,0,1.3f}, {-0.8f,0,-1.3f}, {0.8f,0,-1.3f}}) { physics::WheelDef w; w.mountPoint = m; sim.createWheel(car, w); }
    // Settling first keeps the drop from y = 0.6 out of the trace that follows.
    for (int i = 0; i < 30; ++i) sim.step();
    std::printf("settled y=%.3f\n", car.pose().position.y);
    shape.setEnabled(false);
    for (int i = 0; i < 15; ++i) { sim.step(); std::printf("i=%d y=%.3f vy=%.3f w=(%.2f,%.2f,%.2f) susp=%.3f grounded=%d\n", i, car.pose().position.y, car.velocity().y, car.angularVelocity().x, car.angularVelocity().y, car.angularVelocity().z, car.wheels()[0]->suspensionLength(), car.wheels()[0]->isGrounded()); }
}
