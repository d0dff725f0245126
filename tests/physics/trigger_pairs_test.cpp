// Trigger pairs after each step: bodies entering and leaving triggers, disabled shapes,
// compound children, triggers on bodies, and what is never reported.
#include <gtest/gtest.h>
#include <vector>
#include "physics/detail/simulation.h"
#include "physics/physics.h"
#include "test_world.h"

namespace physics {
namespace {

// Checks the list of trigger pairs that a Simulation holds after a step. Tests place static boxes
// and bodies by userId, call step, and ask reported whether two ids are paired; some read
// triggerPairs directly to check order, pointers or emptiness. New overlaps are looked for only
// after a step, while a pair whose trigger is disabled or destroyed must be gone straight away.
// Several tests move shapes by hand between steps, to show that the pairs follow the current
// poses.
class TriggerWorld : public ::testing::Test {
protected:
    Simulation sim{{0.0f, 0.0f, 0.0f}};

    Shape& staticBox(glm::vec3 position, glm::vec3 halfExtents, std::uint64_t userId, bool trigger) {
        ShapeDef def = ShapeDef::box(halfExtents);
        def.localPose.position = position;
        def.userId = userId;
        def.trigger = trigger;
        return sim.createShape(def);
    }

    // The sphere sits at the body's origin with radius 0.5, so the body's position is the ball's
    // centre in the sums below.
    Body& ball(glm::vec3 position, std::uint64_t userId) {
        BodyDef def;
        def.pose.position = position;
        Body& body = sim.createBody(def);
        ShapeDef sphere = ShapeDef::sphere(0.5f);
        sphere.userId = userId;
        sim.createShape(sphere, &body);
        return body;
    }

    // Accepts the ids in either order, so callers need not know which shape was created first. The
    // order itself has its own test.
    bool reported(std::uint64_t a, std::uint64_t b) const {
        for (const TriggerPair& p : sim.triggerPairs())
            if ((p.userIdA == a && p.userIdB == b) || (p.userIdA == b && p.userIdB == a)) return true;
        return false;
    }
};

TEST_F(TriggerWorld, BodyPassingThroughStaticTriggerIsPresentOnlyWhileInside) {
    staticBox({0, 0, 10}, {2, 2, 1}, 1, true); // spans z 9..11
    Body& body = ball({0, 0, 0}, 2);
    body.setVelocity({0, 0, 5});
    std::vector<bool> present;
    std::vector<float> zAtStart;
    // The wheel tests count 250 steps as 5 s, so a step is 0.02 s and the ball moves about 0.1 m
    // in each. 150 steps take it to about z = 15, well past the volume.
    for (int i = 0; i < 150; ++i) {
        // Taken before the step because the pairs describe the overlap at the start of it. A
        // position read afterwards would be about 0.1 m further on, more than the 0.05 m margin
        // used below.
        zAtStart.push_back(body.pose().position.z);
        sim.step();
        present.push_back(reported(1, 2));
    }
    // One unbroken run of presence, exactly while the ball overlapped the volume.
    int changes = 0;
    // Counts the switches between absent and present. In and out once gives 2; a single dropped
    // step in the middle would give 4.
    for (std::size_t i = 1; i < present.size(); ++i) changes += present[i] != present[i - 1];
    EXPECT_FALSE(present.front());
    EXPECT_FALSE(present.back());
    EXPECT_EQ(changes, 2);
    for (std::size_t i = 0; i < present.size(); ++i) {
        const float z = zAtStart[i];
        // With radius 0.5 the ball touches the volume from z = 8.5 to 11.5. The 0.05 m on both
        // sides of those limits is left unchecked, as rounding may decide it either way.
        if (z > 8.55f && z < 11.45f) {
            EXPECT_TRUE(present[i]) << "z " << z;
        }
        if (z < 8.45f || z > 11.55f) {
            EXPECT_FALSE(present[i]) << "z " << z;
        }
    }
}

TEST_F(TriggerWorld, PairCarriesBothShapesInCreationOrder) {
    Shape& trigger = staticBox({0, 0, 0}, {2, 2, 2}, 7, true);
    // Created after the trigger, so its shape must come second in the pair. Swapping these two
    // lines would swap a and b.
    Body& body = ball({0, 0, 0}, 8);
    sim.step();
    ASSERT_EQ(sim.triggerPairs().size(), 1u);
    const TriggerPair& pair = sim.triggerPairs().front();
    EXPECT_EQ(pair.a, &trigger);
    EXPECT_EQ(pair.b, body.shapes().front());
    EXPECT_EQ(pair.userIdA, 7u);
    EXPECT_EQ(pair.userIdB, 8u);
}

TEST_F(TriggerWorld, DisabledShapeDropsOutAndComesBackWhenEnabled) {
    Shape& trigger = staticBox({0, 0, 0}, {2, 2, 2}, 1, true);
    Body& body = ball({0, 0, 0}, 2);
    Shape& ballShape = *body.shapes().front();
    sim.step();
    ASSERT_TRUE(reported(1, 2));

    trigger.setEnabled(false);
    EXPECT_FALSE(reported(1, 2)) << "gone at once, not only after the next step";
    sim.step();
    EXPECT_FALSE(reported(1, 2));
    // Coming back is only expected after a step, unlike dropping out, which is immediate.
    trigger.setEnabled(true);
    sim.step();
    EXPECT_TRUE(reported(1, 2));

    // The same round again from the other side of the pair: a solid shape on a body instead of the
    // static trigger.
    ballShape.setEnabled(false);
    sim.step();
    EXPECT_FALSE(reported(1, 2));
    ballShape.setEnabled(true);
    sim.step();
    EXPECT_TRUE(reported(1, 2));
}

TEST_F(TriggerWorld, CompoundChildIsReportedAsItself) {
    // Spans x 2 to 4, so the right child at 2.5 to 3.5 is inside and the left one at -3.5 to -2.5
    // is far away.
    staticBox({3, 0, 0}, {1, 1, 1}, 1, true);
    BodyDef def;
    Body& body = sim.createBody(def);
    ShapeDef left = ShapeDef::box(glm::vec3(0.5f));
    left.localPose.position = {-3, 0, 0};
    left.userId = 20;
    ShapeDef right = left;
    right.localPose.position = {3, 0, 0};
    right.userId = 21;
    sim.createShape(left, &body);
    sim.createShape(right, &body);
    sim.step();
    EXPECT_TRUE(reported(1, 21));
    EXPECT_FALSE(reported(1, 20));

    // The right child is now centred at x = -3 and the left one at -9.
    body.setPose({{-6, 0, 0}, glm::quat(1, 0, 0, 0)}); // both children clear of the volume
    sim.step();
    EXPECT_TRUE(sim.triggerPairs().empty());
    // Half a turn about y takes the left child's (-3, 0, 0) to (3, 0, 0), into the volume.
    body.setPose({{0, 0, 0}, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))});
    sim.step(); // turned round, the left child is on the right
    EXPECT_TRUE(reported(1, 20));
    EXPECT_FALSE(reported(1, 21));
}

TEST_F(TriggerWorld, TriggerOnABodyMeetsStaticTriggersAndSolidsButNotItsOwnBody) {
    staticBox({0, 0, 0}, {3, 3, 3}, 1, true);   // a zone
    // Its top is at y = -2 and the zone reaches down to -3, so the two share a metre of height.
    // The missing pair between them is therefore a rule about static shapes and not a lack of
    // contact.
    staticBox({0, -3, 0}, {10, 1, 10}, 2, false); // ground under the zone, touching it
    BodyDef def;
    // Puts the solid at y -2 to -1, inside the zone and resting on the ground's top, and the
    // sensor at -2.5 to -0.5, half a metre into the ground.
    def.pose.position = {0, -1.5f, 0};
    Body& car = sim.createBody(def);
    ShapeDef solid = ShapeDef::box(glm::vec3(0.5f));
    solid.userId = 10;
    sim.createShape(solid, &car);
    ShapeDef sensor = ShapeDef::box(glm::vec3(1.0f));
    sensor.trigger = true;
    sensor.userId = 11;
    sim.createShape(sensor, &car);
    sim.step();
    EXPECT_TRUE(reported(1, 10)) << "solid of the car in the zone";
    EXPECT_TRUE(reported(1, 11)) << "two triggers";
    EXPECT_TRUE(reported(2, 11)) << "car trigger on static ground";
    EXPECT_FALSE(reported(1, 2)) << "static trigger on static ground";
    EXPECT_FALSE(reported(10, 11)) << "a car's own colliders";
    EXPECT_FALSE(reported(2, 10)) << "no trigger involved";
    // Sorted by creation order, each pair once.
    const auto& pairs = sim.triggerPairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_LT(pairs[i].a->id(), pairs[i].b->id());
        if (i > 0) {
            // Compares by a's id and then by b's. Both comparisons are strict, so a pair listed
            // twice would fail as well.
            EXPECT_TRUE(pairs[i - 1].a->id() < pairs[i].a->id() ||
                        (pairs[i - 1].a->id() == pairs[i].a->id() && pairs[i - 1].b->id() < pairs[i].b->id()));
        }
    }
}

TEST_F(TriggerWorld, TriggerFollowsItsBodyWhenTeleported) {
    // The roles are reversed here: the static box is solid and the moving sphere is the trigger.
    staticBox({20, 0, 0}, {1, 1, 1}, 1, false);
    BodyDef def;
    Body& car = sim.createBody(def);
    ShapeDef sensor = ShapeDef::sphere(0.5f);
    sensor.trigger = true;
    sensor.userId = 11;
    sim.createShape(sensor, &car);
    sim.step();
    EXPECT_FALSE(reported(1, 11));
    car.setPose({{20, 0, 0}, glm::quat(1, 0, 0, 0)});
    sim.step();
    EXPECT_TRUE(reported(1, 11));
}

TEST_F(TriggerWorld, KinematicBodyIsSeenByAStaticTrigger) {
    staticBox({10, 0, 0}, {1, 1, 1}, 1, true);
    BodyDef def;
    def.kinematic = true;
    Body& platform = sim.createBody(def);
    ShapeDef solid = ShapeDef::box(glm::vec3(0.5f));
    solid.userId = 2;
    sim.createShape(solid, &platform);
    sim.step();
    EXPECT_FALSE(reported(1, 2));
    // The platform gets no velocity; it is placed inside the trigger, and one step must be enough
    // to notice it.
    platform.setPose({{10, 0, 0}, glm::quat(1, 0, 0, 0)});
    sim.step();
    EXPECT_TRUE(reported(1, 2));
}

TEST_F(TriggerWorld, DestroyedShapeLeavesNoPair) {
    Shape& trigger = staticBox({0, 0, 0}, {2, 2, 2}, 1, true);
    ball({0, 0, 0}, 2);
    sim.step();
    ASSERT_FALSE(sim.triggerPairs().empty());
    sim.destroyShape(trigger);
    // Checked before any step, because a pair left in the list would still point at the destroyed
    // shape.
    EXPECT_TRUE(sim.triggerPairs().empty());
    sim.step();
    EXPECT_TRUE(sim.triggerPairs().empty());
}

// A standing trigger's box is not worked out again every step; a trigger the game moves, switches
// off and on, or adds late must still meet a resting ball where it is now, never where it was.
TEST_F(TriggerWorld, AStandingTriggerMovedSwitchedOrAddedLateMeetsBodiesWhereItIsNow) {
    Shape& zone = staticBox({0, 0, 0}, {1, 1, 1}, 1, true);
    ball({10, 0, 0}, 2);
    // Takes several steps before looking, so that the trigger has been standing still for a while
    // when the next change comes.
    auto presentAfterSteps = [&] {
        for (int i = 0; i < 5; ++i) sim.step();
        return reported(1, 2);
    };
    EXPECT_FALSE(presentAfterSteps());
    zone.setLocalPose({{10, 0, 0}, glm::quat(1, 0, 0, 0)});
    EXPECT_TRUE(presentAfterSteps()) << "moved onto the ball";
    zone.setLocalPose({{-10, 0, 0}, glm::quat(1, 0, 0, 0)});
    EXPECT_FALSE(presentAfterSteps()) << "moved away again";
    zone.setEnabled(false);
    // The move happens while the shape is off, so switching it on must take up the new pose and
    // not the one it had when it was disabled.
    zone.setLocalPose({{10, 0, 0}, glm::quat(1, 0, 0, 0)});
    zone.setEnabled(true);
    EXPECT_TRUE(presentAfterSteps()) << "moved while switched off";
    // Spans z 0.45 to 2.45 and the ball ends at 0.5, which leaves the 5 cm of overlap.
    staticBox({10, 0, 1.45f}, {1, 1, 1}, 3, true); // reaches the ball only by its last 5 cm
    // The order matters: the lambda runs the steps first, and only then is the pair with the late
    // trigger looked up.
    EXPECT_TRUE(presentAfterSteps() && reported(2, 3)) << "added late";
}

} // namespace
} // namespace physics
