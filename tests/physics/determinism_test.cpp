// Same inputs, same build: the same poses, bit for bit, in two independent simulations.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "physics/detail/drive_model.h"
#include "physics/detail/simulation.h"
#include "physics/physics.h"
#include "test_world.h"

namespace physics {
namespace {

// Three cars steering through each other's way, a falling box and a trigger zone.
std::uint64_t runScene(float firstCarSteering, int steps) {
    // Built anew on each call, so nothing carries over from one run to the next.
    Simulation sim;
    testworld::addGround(sim);
    ShapeDef zone = ShapeDef::box({5, 2, 5});
    zone.trigger = true;
    zone.localPose.position = {0, 1, 15};
    sim.createShape(zone);
    std::vector<std::unique_ptr<DriveModel>> cars;
    for (int i = 0; i < 3; ++i) {
        Body& body = testworld::addCarBody(sim, {i * 3.0f, 0.6f, 0.0f}, i * 10.0f);
        cars.push_back(std::make_unique<DriveModel>(sim, body));
    }
    BodyDef crateDef;
    crateDef.mass = 50.0f;
    crateDef.pose.position = {3, 4, 20};
    Body& crate = sim.createBody(crateDef);
    sim.createShape(ShapeDef::box(glm::vec3(0.5f)), &crate);
    std::size_t pairSteps = 0;
    for (int s = 0; s < steps; ++s) {
        cars[0]->move(firstCarSteering, 1.0f, 0.0f, 0.0f);
        cars[1]->move(-0.5f, 0.8f, 0.0f, 0.0f);
        // The third car goes from full throttle to footbrake halfway, at step 200 of 400. A run of
        // 399 steps switches at step 199, so it differs in its input as well as its length.
        cars[2]->move(0.0f, s < steps / 2 ? 1.0f : 0.0f, s < steps / 2 ? 0.0f : -1.0f, 0.0f);
        sim.step();
        // Summed over all steps, because the final poses alone would not show when the trigger saw
        // a car.
        pairSteps += sim.triggerPairs().size();
    }
    // Multiplying by an odd constant maps different counts to different 64-bit values, so with
    // equal poses a different count still changes the result.
    return sim.poseHash() ^ (pairSteps * 0x9E3779B97F4A7C15ull);
}

TEST(Determinism, IdenticalRunsGiveTheSameHash) {
    const std::uint64_t first = runScene(0.3f, 400);
    EXPECT_EQ(first, runScene(0.3f, 400));
    EXPECT_NE(first, runScene(0.31f, 400)) << "the hash sees a small change of input";
    EXPECT_NE(first, runScene(0.3f, 399)) << "and one step more or less";
}

} // namespace
} // namespace physics
