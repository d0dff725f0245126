// What a ray sees between physics steps: every change to what can be hit counts at once (a static
// collider moved with its parent, switched off, given another layer, a body put somewhere else),
// while a visual-only transform (a spinning wheel mesh) is no edit of the colliders at all.
#include <gtest/gtest.h>

#include "physics/physics_system.h"
#include "physics/box_collider.h"
#include "physics/rigid_body.h"

using namespace engine;

namespace {

struct RaysBetweenSteps : ::testing::Test {
    World world;
    std::unique_ptr<physics::PhysicsSystem> system = physics::PhysicsSystem::install(world);
    void SetUp() override { world.log().setEcho(false); }

    // Straight down from 10 m above the point, on every layer.
    Collider* hitBelow(glm::vec3 at) {
        auto hit = system->raycast(at + glm::vec3(0, 10, 0), {0, -1, 0}, 20.0f);
        return hit ? hit->collider : nullptr;
    }
};

} // namespace

TEST_F(RaysBetweenSteps, ChangesToWhatCanBeHitCountAtOnceAndNothingElseIsAnEdit) {
    auto& group = world.createObject("Block");
    auto& wall = world.createObject("Wall", &group);
    auto& box = wall.addComponent<physics::BoxCollider>();
    auto& car = world.createObject("Car");
    car.transform().setPosition({50, 0, 0});
    car.addComponent<physics::RigidBody>().useGravity = false;
    auto& carBox = car.addComponent<physics::BoxCollider>();
    auto& wheelMesh = world.createObject("WheelMesh", &car);
    world.runFrames(2);
    ASSERT_EQ(hitBelow({0, 0, 0}), &box);
    ASSERT_EQ(hitBelow({50, 0, 0}), &carBox);

    const std::uint64_t edits = world.colliderEditRevision();
    wheelMesh.transform().rotate({15, 0, 0});
    wheelMesh.setLayer(3);
    EXPECT_EQ(world.colliderEditRevision(), edits) << "a mesh without a collider is no collider edit";
    EXPECT_FALSE(wheelMesh.holdsColliders());
    EXPECT_TRUE(group.holdsColliders()) << "the parent of a collider carries it along";

    group.transform().setPosition({20, 0, 0}); // the wall goes with its parent
    EXPECT_EQ(hitBelow({0, 0, 0}), nullptr);
    EXPECT_EQ(hitBelow({20, 0, 0}), &box);

    wall.setLayer(5);
    auto onLayer5 = system->raycast({20, 10, 0}, {0, -1, 0}, 20.0f, LayerMask{1u << 5});
    ASSERT_TRUE(onLayer5);
    EXPECT_EQ(onLayer5->collider, &box);
    EXPECT_FALSE(system->raycast({20, 10, 0}, {0, -1, 0}, 20.0f, LayerMask{1u << 0})) << "no longer on layer 0";

    box.setEnabled(false);
    EXPECT_EQ(hitBelow({20, 0, 0}), nullptr);
    box.setEnabled(true);
    EXPECT_EQ(hitBelow({20, 0, 0}), &box);

    car.transform().setPosition({-40, 0, 0}); // put somewhere else by game code
    EXPECT_EQ(hitBelow({-40, 0, 0}), &carBox);
    EXPECT_EQ(hitBelow({50, 0, 0}), nullptr);
    world.runFrames(2);
    EXPECT_NEAR(car.transform().position().x, -40.0f, 0.01f) << "the body stays where it was put";
    EXPECT_EQ(hitBelow({-40, 0, 0}), &carBox);
}

TEST_F(RaysBetweenSteps, ABodySwitchedOffLeavesItsCollidersStandingAloneAndBackOnTakesThemAgain) {
    auto& car = world.createObject("Car");
    auto& body = car.addComponent<physics::RigidBody>();
    body.useGravity = false;
    auto& part = world.createObject("Part", &car);
    part.transform().setLocalPosition({0, 0, 5});
    auto& partBox = part.addComponent<physics::BoxCollider>();
    world.runFrames(2);
    ASSERT_EQ(hitBelow({0, 0, 5}), &partBox);
    body.setEnabled(false);
    world.runFrames(2);
    EXPECT_EQ(hitBelow({0, 0, 5}), &partBox) << "a static collider now";
    car.transform().setPosition({10, 0, 0});
    EXPECT_EQ(hitBelow({10, 0, 5}), &partBox) << "moved with its parent";
    body.setEnabled(true);
    world.runFrames(2);
    EXPECT_EQ(hitBelow({10, 0, 5}), &partBox) << "part of the body again";
    EXPECT_NEAR(car.transform().position().x, 10.0f, 0.01f);
}
