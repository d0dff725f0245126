// Changes made while the simulation runs reach it: rigid-body drag and gravity, colliders
// switched off (the body keeps its inertia), colliders switched or moved between ray casts.
#include <gtest/gtest.h>

#include "physics/box_collider.h"
#include "physics/physics_system.h"
#include "physics/rigid_body.h"
#include "support/physics_car.h"

namespace {

// Members are initialised in the order written, so the physics system is installed before the
// crate and its body exist. There is no ground, so the crate just falls and nothing but gravity,
// drag and the tests changes its velocity.
struct LiveBody : ::testing::Test {
    engine::World world;
    std::unique_ptr<physics::PhysicsSystem> system = physics::PhysicsSystem::install(world);
    engine::SceneObject& crate = world.createObject("Crate");
    physics::RigidBody& body = crate.addComponent<physics::RigidBody>();
    void SetUp() override {
        world.log().setEcho(false);
        crate.transform().setPosition({0, 50, 0});
        crate.addComponent<physics::BoxCollider>();
        // These frames put the body into the running simulation, so what the tests change
        // afterwards is a live body and not its starting setup.
        world.runFrames(3);
    }
};

} // namespace

TEST_F(LiveBody, GravitySwitchedOffAndOnAgain) {
    body.useGravity = false;
    // The crate has been falling since SetUp. Without this reset that speed would remain even with
    // gravity off.
    body.setVelocity({0, 0, 0});
    world.runFrames(30);
    EXPECT_NEAR(body.velocity().y, 0.0f, 1e-3f) << "weightless";
    body.useGravity = true;
    world.runFrames(30);
    // Half a second at earth gravity gives about -4.9 m/s, so -3 leaves room for the steps'
    // timing.
    EXPECT_LT(body.velocity().y, -3.0f) << "falls again";
}

TEST_F(LiveBody, DragChangedWhileMoving) {
    body.useGravity = false;
    body.setVelocity({10, 0, 0});
    world.runFrames(60);
    const float undamped = body.velocity().x;
    EXPECT_NEAR(undamped, 10.0f, 0.05f);
    body.drag = 2.0f;
    world.runFrames(60);
    // Decay at a rate of 2 per second leaves about 14 % after one second, well below the 30 %
    // allowed.
    EXPECT_LT(body.velocity().x, undamped * 0.3f) << "the new drag slows it";
}

TEST(LiveChanges, ACarWhoseBodyColliderIsOffFromTheStartStaysOnItsWheels) {
    for (bool offBeforeFirstStep : {true, false}) {
        engine::World world;
        world.log().setEcho(false);
        auto system = physics::PhysicsSystem::install(world);
        testing_support::buildGround(world);
        auto& car = testing_support::buildCar(world, "Car", {0, 0, 0});
        car.getComponent<physics::RigidBody>()->mass = 400;
        // The two passes differ here: in one the body is simulated with its collider first, in the
        // other it never has one switched on.
        if (!offBeforeFirstStep) world.runFrames(3);
        car.getComponent<physics::BoxCollider>()->setEnabled(false);
        float highest = 0;
        for (int i = 0; i < 120; ++i) {
            world.frame(1.0f / 60.0f);
            // The peak is kept because a car thrown upwards could be down again by the last frame.
            // The lower bound after the loop catches one that sank.
            highest = std::max(highest, car.transform().position().y);
        }
        EXPECT_LT(highest, 0.8f) << "off before the first step: " << offBeforeFirstStep;
        EXPECT_GT(car.transform().position().y, 0.4f);
    }
}

TEST(LiveChanges, RayCastsSeeCollidersSwitchedOrMovedSinceTheLastCast) {
    engine::World world;
    world.log().setEcho(false);
    auto system = physics::PhysicsSystem::install(world);
    auto& wall = world.createObject("Wall");
    wall.transform().setPosition({0, 0, 10});
    auto& box = wall.addComponent<physics::BoxCollider>();
    world.runFrames(2);
    ASSERT_TRUE(system->raycast({0, 0, 0}, {0, 0, 1}, 20));
    box.setEnabled(false);
    // No frame runs between the switch and the cast, so the cast itself must pick up the change.
    // The same holds for the switch and the move below.
    EXPECT_FALSE(system->raycast({0, 0, 0}, {0, 0, 1}, 20));
    box.setEnabled(true);
    wall.transform().setPosition({0, 0, 15});
    auto hit = system->raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    // The wall's centre is at 15 and the box is 1 deep, so its near face is at 14.5. The old place
    // would give 9.5.
    EXPECT_NEAR(hit->distance, 14.5f, 1e-3f);
    auto& crate = world.createObject("Crate");
    crate.addComponent<physics::RigidBody>().useGravity = false;
    crate.addComponent<physics::BoxCollider>();
    // Beyond the ray's length of 20, so the crate's body enters the simulation where the ray can't
    // reach it.
    crate.transform().setPosition({0, 0, 40});
    world.runFrames(2);
    crate.transform().setPosition({0, 0, 3}); // put there, no step since
    hit = system->raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &crate);
    // Moved away again, or the crate at 3 would hide the new box at 5.
    crate.transform().setPosition({0, 0, 40});
    auto& late = world.createObject("Late");
    late.transform().setPosition({0, 0, 5});
    late.addComponent<physics::BoxCollider>();
    hit = system->raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    // This collider has never been through a frame. Its near face at 4.5 comes before the wall's
    // at 14.5, so missing it would return the wall.
    EXPECT_EQ(&hit->collider->object(), &late);
}
