// Settings of a rigid body changed while it is simulated reach the simulation.
#include <gtest/gtest.h>

#include "physics/box_collider.h"
#include "physics/physics_system.h"
#include "physics/rigid_body.h"

namespace {

// Takes a crate already falling through empty space, changes a setting of its rigid body between
// frames, and judges the change only by the velocity read back some frames later. The members are
// built in declaration order, so the system is installed before the crate gets its body. Three
// frames run first, so an edit meets a body that is already being simulated.
struct LiveBody : ::testing::Test {
    engine::World world;
    std::unique_ptr<physics::PhysicsSystem> system = physics::PhysicsSystem::install(world);
    engine::SceneObject& crate = world.createObject("Crate");
    physics::RigidBody& body = crate.addComponent<physics::RigidBody>();
    void SetUp() override {
        world.log().setEcho(false);
        crate.transform().setPosition({0, 50, 0});
        crate.addComponent<physics::BoxCollider>();
        world.runFrames(3);
    }
};

} // namespace

TEST_F(LiveBody, GravitySwitchedOffAndOnAgain) {
    body.useGravity = false;
    body.setVelocity({0, 0, 0});
    world.runFrames(30);
    EXPECT_NEAR(body.velocity().y, 0.0f, 1e-3f) << "weightless";
    body.useGravity = true;
    world.runFrames(30);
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
    // The limit follows the measured speed: from about 10 it must fall below about 3.
    EXPECT_LT(body.velocity().x, undamped * 0.3f) << "the new drag slows it";
}
