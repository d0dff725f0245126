// Ray casts: nearest hit, layer masks, triggers, disabled shapes, origins inside colliders.
#include <gtest/gtest.h>
#include <optional>
#include "physics/detail/simulation.h"
#include "physics/physics.h"
#include "test_world.h"

namespace physics {
namespace {

// Lays out a fixed set of shapes and checks what rayCast reports when fired at them. The shapes
// stand in lanes of constant x, 5 m apart, so a ray along +z in one lane meets only that lane's
// shapes, and userId tells which one was hit. A table of rays covers the untouched layout, and
// later tests enable, move or teleport something and cast again without a step in between. The
// last test builds its own world and does step, to catch a trigger while its body is moving.
// GoogleTest makes a new fixture for each test, so one test's edits never reach another.
constexpr std::uint32_t maskedLayer = 3;

class RayCastWorld : public ::testing::Test {
protected:
    Simulation sim{{0.0f, 0.0f, 0.0f}};
    Shape* disabled = nullptr;

    Shape& box(glm::vec3 position, std::uint64_t userId, int layer = 0, bool trigger = false) {
        // Half extents of 0.5 put the near face half a metre before the centre: a box at z = 5 is
        // hit from the origin at 4.5, which is where the distances in the table come from.
        ShapeDef def = ShapeDef::box(glm::vec3(0.5f));
        def.localPose.position = position;
        def.userId = userId;
        def.layer = layer;
        def.trigger = trigger;
        return sim.createShape(def);
    }

    void SetUp() override {
        box({0, 0, 5}, 10);
        box({0, 0, 10}, 11);
        box({5, 0, 5}, 12, 0, true);
        box({-5, 0, 5}, 13, maskedLayer);
        box({-5, 0, 8}, 14);
        // Kept so that a test can switch this shape on again. While it is off, the ray in this
        // lane must go through to box 16, whose face is at 7.5.
        disabled = &box({10, 0, 5}, 15);
        disabled->setEnabled(false);
        box({10, 0, 8}, 16);
        ShapeDef sphere = ShapeDef::sphere(0.5f);
        sphere.localPose.position = {15, 0, 5};
        sphere.userId = 17;
        sim.createShape(sphere);
        // The 2.0 is the full height with both caps: centred at y = 0 the top is at y = 1, so the
        // ray from y = 5 straight down expects 4.0.
        ShapeDef capsule = ShapeDef::capsule(0.5f, 2.0f, Axis::Y);
        capsule.localPose.position = {20, 0, 5};
        capsule.userId = 18;
        sim.createShape(capsule);
        // A body whose collider sits on a child object 5 m ahead of it.
        BodyDef bodyDef;
        bodyDef.pose.position = {25, 0, 0};
        Body& body = sim.createBody(bodyDef);
        ShapeDef child = ShapeDef::box(glm::vec3(0.5f));
        child.localPose.position = {0, 0, 5};
        child.userId = 19;
        sim.createShape(child, &body);
        // Stands behind the child collider for the ray that starts inside it: from z = 5 to the
        // face at 11.5 is 6.5.
        box({25, 0, 12}, 20);
        // Lies 10 m below the lanes, so rays along z never touch it; only the downward ray from z
        // = -20, clear of the boxes, gets there.
        ShapeDef ground = ShapeDef::triangleMesh({{{-50, -10, -50}, {50, -10, -50}, {50, -10, 50}, {-50, -10, 50}},
                                                 {0, 1, 2, 0, 2, 3}});
        ground.userId = 900;
        sim.createShape(ground);
    }
};

struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    float length;
    std::uint32_t mask;
    // Empty means the ray must miss, and distance is then not looked at.
    std::optional<std::uint64_t> userId;
    float distance;
};

TEST_F(RayCastWorld, ReportsTheNearestAcceptedShape) {
    const RayCase cases[] = {
        {"nearer of two boxes", {0, 0, 0}, {0, 0, 1}, 20, allLayers, 10, 4.5f},
        {"origin inside a box skips it, hits the next", {0, 0, 5}, {0, 0, 1}, 20, allLayers, 11, 4.5f},
        {"trigger volumes are hit", {5, 0, 0}, {0, 0, 1}, 20, allLayers, 12, 4.5f},
        {"origin inside a trigger skips it", {5, 0, 5}, {0, 0, 1}, 20, allLayers, std::nullopt, 0},
        {"mask keeps the layer", {-5, 0, 0}, {0, 0, 1}, 20, allLayers, 13, 4.5f},
        {"mask drops the layer", {-5, 0, 0}, {0, 0, 1}, 20, allLayers & ~layerBit(maskedLayer), 14, 7.5f},
        {"mask of only that layer", {-5, 0, 0}, {0, 0, 1}, 20, layerBit(maskedLayer), 13, 4.5f},
        {"disabled shape is skipped", {10, 0, 0}, {0, 0, 1}, 20, allLayers, 16, 7.5f},
        {"sphere", {15, 0, 0}, {0, 0, 1}, 20, allLayers, 17, 4.5f},
        {"origin inside a sphere", {15, 0, 5}, {0, 0, 1}, 20, allLayers, std::nullopt, 0},
        {"capsule side", {20, 0, 0}, {0, 0, 1}, 20, allLayers, 18, 4.5f},
        {"capsule cap from above", {20, 5, 5}, {0, -1, 0}, 20, allLayers, 18, 4.0f},
        {"child collider of a body", {25, 0, 0}, {0, 0, 1}, 20, allLayers, 19, 4.5f},
        {"origin inside a body's collider", {25, 0, 5}, {0, 0, 1}, 20, allLayers, 20, 6.5f},
        {"static mesh below", {0, 0, -20}, {0, -1, 0}, 20, allLayers, 900, 10.0f},
        {"direction need not be unit", {0, 0, 0}, {0, 0, 7}, 20, allLayers, 10, 4.5f},
        {"nothing behind", {0, 0, 0}, {0, 0, -1}, 20, allLayers, std::nullopt, 0},
        {"too short to reach", {0, 0, 0}, {0, 0, 1}, 4.4f, allLayers, std::nullopt, 0},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 20, allLayers, std::nullopt, 0},
        {"zero length", {0, 0, 0}, {0, 0, 1}, 0, allLayers, std::nullopt, 0},
        {"empty mask", {0, 0, 0}, {0, 0, 1}, 20, 0, std::nullopt, 0},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = sim.rayCast(c.origin, c.direction, c.length, c.mask);
        // Has to be fatal, since the lines below dereference both optionals.
        ASSERT_EQ(hit.has_value(), c.userId.has_value());
        // Leaving here on a miss also keeps the zero direction case away from the normalize calls
        // below, which have no answer for a zero vector.
        if (!hit) continue;
        EXPECT_EQ(hit->userId, *c.userId);
        EXPECT_EQ(hit->shape->userId(), *c.userId);
        EXPECT_NEAR(hit->distance, c.distance, 0.02f);
        // Distance counts metres along the unit direction, not multiples of the vector passed in:
        // for {0, 0, 7} the point is at z = 4.5, not 31.5.
        const glm::vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_NEAR(glm::distance(hit->point, expectedPoint), 0.0f, 0.02f);
        // A dot product of 1 fits because the hitting rays in the table meet their surface
        // head-on. A slanting ray would fail here even with a correct normal.
        EXPECT_NEAR(glm::dot(hit->normal, -glm::normalize(c.direction)), 1.0f, 0.01f); // faces the ray
    }
}

TEST_F(RayCastWorld, ReenabledShapeIsHitAgainAndMovedShapeFollows) {
    disabled->setEnabled(true);
    auto hit = sim.rayCast({10, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userId, 15u);
    // The near face moves from 4.5 to 1.5, so a result from the old pose would be far outside the
    // tolerance.
    disabled->setLocalPose({{10, 0, 2}, glm::quat(1, 0, 0, 0)});
    hit = sim.rayCast({10, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.5f, 0.02f);
}

TEST_F(RayCastWorld, TeleportedBodyTakesItsCollidersAlong) {
    Body& body = *sim.bodies().front();
    // A quarter turn about y takes the child's local (0, 0, 5) to (5, 0, 0), which puts it at x =
    // 35. The ray down the old lane is only 10 long so that it ends before box 20, whose face is
    // at z = 11.5.
    body.setPose({{30, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))});
    // The child 5 m ahead now sits 5 m to the right (+x) of the body.
    EXPECT_FALSE(sim.rayCast({25, 0, 0}, {0, 0, 1}, 10));
    const auto hit = sim.rayCast({35, 0, -10}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userId, 19u);
    EXPECT_NEAR(hit->distance, 9.5f, 0.02f);
}

TEST(RayCast, TriggerOnAMovingBodyIsHitWhereTheBodyIsNow) {
    Simulation sim{{0.0f, 0.0f, 0.0f}};
    Body& body = sim.createBody({});
    ShapeDef sensor = ShapeDef::sphere(0.5f);
    sensor.trigger = true;
    sensor.userId = 5;
    sim.createShape(sensor, &body);
    body.setVelocity({0, 0, 5});
    testworld::run(sim, 1.0f);
    const auto hit = sim.rayCast({0, 0, -10}, {0, 0, 1}, 30);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userId, 5u);
    // Compared with the body's own position rather than a computed 5 m, so the test depends only
    // on the ray and the body agreeing. A sensor left at its starting place would give z = -0.5.
    EXPECT_NEAR(hit->point.z, body.pose().position.z - 0.5f, 0.02f);
}

} // namespace
} // namespace physics
